% QUILD.CTL for the example board
% Keywords may be written in any case; paths are read in upper case.

' Where uploads arrive and where they are served from
UPLOAD C:\UP
DOWNLOAD C:\DL\
LIST-NAME FILES.BBS

%Descriptions longer than this are cut
DESCRIPTION-LENGTH 45

' The batch file QUILD writes and runs
HATCH-BAT DOHATCH.BAT
ECHO-OFF @ECHO OFF

' The Hatch program and its settings
HATCH-LOCATION C:\TICK\HATCH
HATCH-CONFIG C:\TICK\HATCH.CFG
Echo-Area newfiles
HATCH-LOG C:\TICK\HATCH.LOG
