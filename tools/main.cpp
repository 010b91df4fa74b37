// brackwater: the desktop runner (see tools/runner.h and --help).
#include <iostream>
#include <string>
#include <vector>

#include "tools/runner.h"

int main(int argc, char** argv) {
    // The program name in argv[0] is left out, so the parser sees options only.
    std::vector<std::string> args(argv + 1, argv + argc);
    runner::Options options;
    std::string error;
    if (!runner::ParseOptions(args, &options, &error)) {
        std::cerr << "brackwater: " << error << "\n";
        return runner::kBadUsage;
    }
    // Reached only after parsing succeeded; help goes to standard output and counts as success.
    if (options.help) {
        std::cout << runner::HelpText();
        return 0;
    }
    return runner::RunSession(options, std::cout);
}
