# The listing translation of quild, written in mawk as a yardstick: the same
# screen bytes on standard output and the same batch file, for listings whose
# lines end in CR LF and hold no NUL, lone CR or LF, or end mark 1Ah (the
# listings that make-listing writes). Run it with LC_ALL=C, so that every
# byte is one character:
#
#   LC_ALL=C mawk -f translate.awk FILES.BBS > screen
#
# The settings come from the environment, as quild stores them from its
# control file (upper case, the directories ending in "\", the prefixes
# " /c", " /a" and " >> " included), since -v would read their backslashes
# as escapes: PEER_UP, PEER_DL, PEER_LEN, PEER_HATCH, PEER_CONFIG, PEER_AREA,
# PEER_LOG, PEER_HEADER, PEER_LIST and PEER_BATCH (the batch file to write).
#
# What it leaves out, because such listings never need it:
# - the console's fit rule: every screen line is one item and starts at the
#   first column, so the rule never breaks it, whatever its length;
# - CR and LF inside a description (shown as CR LF, written as blanks), NUL
#   (dropped on reading), and tabs (which only move the column counter);
# - the failures: a line of more than 50 words, a negative cut.
BEGIN {
  RS = "\r\n"
  ORS = "\r\n"
  # Every byte that may not stand in a plain name, the full stop apart.
  notPlain = "[\001-\040\"*+,/:;<=>?[\\\\\\]|]"
  fill = "              "
  up = ENVIRON["PEER_UP"]
  dl = ENVIRON["PEER_DL"]
  len = ENVIRON["PEER_LEN"] + 0
  hatch = ENVIRON["PEER_HATCH"]
  config = ENVIRON["PEER_CONFIG"]
  area = ENVIRON["PEER_AREA"]
  hatchLog = ENVIRON["PEER_LOG"]
  header = ENVIRON["PEER_HEADER"]
  list = ENVIRON["PEER_LIST"]
  batch = ENVIRON["PEER_BATCH"]
  printf "\r\n    QUILD Verion 1.01\r\n    File Echo Utility for Opus 1.03a style\r\n"
  printf "    file listings and Tick/Hatch 1.30\r\n\r\n"
  if (header != "") print header > batch
}

{
  line = $0
  sub(/^ +/, "", line)
  # Empty, or blanks only: no word, or one empty word; nothing is shown.
  if (line == "") next
  blank = index(line, " ")
  if (blank == 0) {
    name = line
    text = "No description given"
  } else {
    name = substr(line, 1, blank - 1)
    text = substr(line, blank + 1)
    # Words 2 to the last joined by single blanks, the right end trimmed.
    gsub(/ +/, " ", text)
    sub(/^ /, "", text)
    sub(/ $/, "", text)
    if (length(text) > len) text = substr(text, 1, len)
  }

  n = length(name)
  dot = index(name, ".")
  if (dot == 0) plain = n <= 8
  else plain = dot >= 2 && dot <= 9 && n - dot >= 1 && n - dot <= 3 && index(substr(name, dot + 1), ".") == 0
  if (plain && name ~ notPlain) plain = 0
  if (!plain) {
    print name substr(fill, 1, n < 14 ? 14 - n : 1) "Skipped: not a plain file name"
    next
  }
  print name substr(fill, 1, 14 - n) text

  if (index(name, "%")) gsub(/%/, "%%", name)
  if (index(text, "%")) gsub(/%/, "%%", text)
  if (text ~ /[<>|]/) gsub(/[<>|]/, " ", text)
  print "Copy " up name " " dl name " > NUL" > batch
  print hatch config area " /f" name " /d" text hatchLog > batch
  print "DEL " up name > batch
}

END {
  print "DEL " up list > batch
}
