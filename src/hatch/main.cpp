#include <string>
#include <vector>

#include "hatch/Hatching.h"
#include "platform/PosixHost.h"

int main(int argc, char** argv) {
  quild::platform::PosixHost host(std::vector<std::string>(argv + 1, argv + argc),
                                  quild::platform::processEnvironment());
  return quild::hatch::runHatch(host);
}
