/*
 * Separates the program's own leading options from the DOS command words that follow them, and
 * holds the help text. The long option reader does the parsing; a callback catches the point where
 * the DOS part starts.
 */
#include "command/Options.h"

namespace quild::command {

Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  // The reader hands over the arguments from the first operand on, and TakeTheRest keeps it from
  // parsing them: with "/C DIR --help" all three become words. They are copied because main passes
  // its argument vector as a temporary, which a kept span would outlive. Without an operand, words
  // stays empty, and main then reads standard input.
  options.reading = cli::readLongOptions(arguments, {}, [&](std::span<const std::string> fromOperand) {
    options.words.assign(fromOperand.begin(), fromOperand.end());
    return cli::Next::TakeTheRest;
  });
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
         "       kept because its copy or a command after it failed, a program that\n"
         "       could not start or reported a failure, a command it does not know\n"
         "  2    a usage error on the command line\n"
         "\n"
         "See quild-command(1).\n";
}

}  // namespace quild::command
