#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/test_support.h"

namespace doveded::cli {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// Runs doveded-cli in this process with these arguments (the program name is added).
inline CliResult runCliWith(std::vector<std::string> args) {
    args.insert(args.begin(), "doveded-cli");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int status = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

// Runs whose settings and data live in a folder of the test's own.
class CliFixture : public ::testing::Test {
  protected:
    CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", config, "--data", data});
        return runCliWith(std::move(args));
    }
    // JSON without layout whitespace, so that fragments can be looked for.
    static std::string squeezed(std::string s) {
        std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
        return s;
    }
    static bool has(const std::string& text, const std::string& part) {
        return squeezed(text).find(squeezed(part)) != std::string::npos;
    }

    testing::TempDir dir;
    std::string config = (dir / "config").string();
    std::string data = (dir / "data").string();
};

}  // namespace doveded::cli
