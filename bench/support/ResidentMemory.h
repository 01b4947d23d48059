#pragma once
// The resident memory of another process, as the desktop benchmarks read it.

#include <sys/types.h>

#include <fstream>
#include <string>

namespace vorlix::bench {

// A process's resident memory in MB; 0 when it is gone.
inline double residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

} // namespace vorlix::bench
