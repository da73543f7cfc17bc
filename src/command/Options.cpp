#include "command/Options.h"

namespace quild::command {

Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  std::size_t i = 0;
  for (; i < arguments.size() && arguments[i].rfind("--", 0) == 0; ++i) {
    const std::string& word = arguments[i];
    if (word == "--") {
      ++i;
      break;
    }
    if (options.action != Options::Action::Run) continue;
    if (word == "--help") {
      options.action = Options::Action::Help;
    } else if (word == "--version") {
      options.action = Options::Action::Version;
    } else {
      options.action = Options::Action::Usage;
      options.refused = word;
    }
  }
  options.words.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  return options;
}

std::string helpText() {
  return "Usage: quild-command [OPTION]... [/C COMMAND...]\n"
         "Run COMMAND (the words after /C, joined with single blanks) the way the\n"
         "MS-DOS command interpreter does, or, without /C, command lines read from\n"
         "standard input. QUILD runs its batch files through it.\n"
         "\n"
         "      --help      show this help and exit\n"
         "      --version   show the version and exit\n"
         "      --          end of the options\n"
         "\n"
         "Environment:\n"
         "  QUILD_DRIVE_C, QUILD_DRIVE_<letter>  the Linux folder a DOS drive stands for\n"
         "                                       (C: is / unless set)\n"
         "  PATH           where programs are looked for (DOS folders separated by ';',\n"
         "                 or Linux folders separated by ':')\n"
         "\n"
         "Exit status:\n"
         "  0    every command succeeded\n"
         "  1    a command failed: a COPY or DEL that reported an error, an upload\n"
         "       kept because its copy failed, a program that could not start or\n"
         "       reported a failure, a command it does not know\n"
         "  2    a usage error on the command line\n"
         "\n"
         "See quild-command(1).\n";
}

std::string versionText() { return "quild-command " QUILD_VERSION "\n"; }

std::string usageError(const std::string& refused) {
  return "quild-command: unrecognized option '" + refused + "'\nTry 'quild-command --help' for more information.\n";
}

}  // namespace quild::command
