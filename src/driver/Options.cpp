/*
 * Turns the command line into an Options value and holds the text for --help. readOptions leaves
 * the scanning of words to cli::readLongOptions and supplies what is quild's own: the two switches
 * and what becomes of an operand. main calls it before anything else, acts on reading.request and
 * passes tail on to the run context.
 */
#include "driver/Options.h"

namespace quild {

Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  // The entries point at the bools of the local options, which must therefore be declared first
  // and still exist during the call below.
  const cli::Flag flags[] = {{"--dry-run", &options.dryRun}, {"--check", &options.check}};
  // The callback gets the words from an operand onwards and takes only the first. ReadOn lets
  // options after it still count, so "QUILD.CTL --check" is a check with one word in tail.
  options.reading = cli::readLongOptions(arguments, flags, [&](std::span<const std::string> fromOperand) {
    options.tail.push_back(fromOperand.front());
    return cli::Next::ReadOn;
  });
  // Set after the whole scan, so that a refused word overrides an earlier request: "--help
  // --bogus" ends as Usage.
  if (!options.reading.refused.empty()) options.reading.request = cli::Request::Usage;
  return options;
}

// The exit statuses listed here must stay in step with RunSequence::statusAfter and main, and the
// options with the flags in readOptions.
std::string helpText() {
  return "Usage: quild [OPTION]... [CONTROL-FILE]\n"
         "Turn the upload listing named in CONTROL-FILE (default QUILD.CTL) into a\n"
         "batch file that copies each upload to the download folder, announces it\n"
         "through the Hatch program and deletes it; run the batch file and delete it.\n"
         "Afterwards the listing holds the lines of the uploads not done and the\n"
         "entries added meanwhile, and standard error ends with a summary.\n"
         "\n"
         "      --check     check the board for the run, changing nothing: C: mapped;\n"
         "                  the upload, download and batch file folders there and\n"
         "                  open to this user; no listing entry whose copy the\n"
         "                  download folder would refuse (a read-only older file);\n"
         "                  the Hatch program there and startable\n"
         "                  (quild-hatch: its own --check); each problem a line on\n"
         "                  standard error naming the statement to fix\n"
         "      --dry-run   the same checks, then write the batch file, run nothing,\n"
         "                  and leave it in place\n"
         "      --help      show this help and exit\n"
         "      --version   show the version and exit\n"
         "      --          end of the options; the rest names the control file\n"
         "\n"
         "Environment:\n"
         "  QUILD_DRIVE_C, QUILD_DRIVE_<letter>  the Linux folder a DOS drive stands for\n"
         "                                       (C: is / unless set)\n"
         "  COMSPEC        the command interpreter (default: quild-command beside quild)\n"
         "  QUILD_PRINTER  the file or device for printer echo (default /dev/lp0)\n"
         "\n"
         "Exit status:\n"
         "  0    the batch file ran and its interpreter succeeded, or nothing to do\n"
         "  1    the run stopped without doing its job (a failure report, an invalid\n"
         "       or missing control file, another run using the batch file), the\n"
         "       lines of uploads not done could not be put back in the listing, or\n"
         "       --check or --dry-run found a problem\n"
         "  2    a usage error on the command line\n"
         "  3    the batch file ran, but its interpreter reported a failure\n"
         "  130  a break (Ctrl-C); 128+N when a signal N ended the interpreter\n"
         "\n"
         "See quild(1).\n";
}

}  // namespace quild
