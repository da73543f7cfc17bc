#include "driver/Options.h"

namespace quild {

Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool ended = false;
  for (const auto& word : arguments) {
    if (ended || word.rfind("--", 0) != 0) {
      options.tail.push_back(word);
    } else if (word == "--") {
      ended = true;
    } else if (word == "--help" && options.action == Options::Action::Run) {
      options.action = Options::Action::Help;
    } else if (word == "--version" && options.action == Options::Action::Run) {
      options.action = Options::Action::Version;
    } else if (word == "--dry-run") {
      options.dryRun = true;
    } else if (word != "--help" && word != "--version" && options.action != Options::Action::Usage) {
      options.action = Options::Action::Usage;
      options.refused = word;
    }
  }
  return options;
}

std::string helpText() {
  return "Usage: quild [OPTION]... [CONTROL-FILE]\n"
         "Turn the upload listing named in CONTROL-FILE (default QUILD.CTL) into a\n"
         "batch file that copies each upload to the download folder, announces it\n"
         "through the Hatch program and deletes it; run the batch file and delete it.\n"
         "\n"
         "      --dry-run   write the batch file, run nothing, and leave it in place\n"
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
         "       or missing control file, another run using the batch file)\n"
         "  2    a usage error on the command line\n"
         "  3    the batch file ran, but its interpreter reported a failure\n"
         "  130  a break (Ctrl-C); 128+N when a signal N ended the interpreter\n"
         "\n"
         "See quild(1).\n";
}

std::string versionText() { return "quild " QUILD_VERSION "\n"; }

std::string usageError(const std::string& refused) {
  return "quild: unrecognized option '" + refused + "'\nTry 'quild --help' for more information.\n";
}

}  // namespace quild
