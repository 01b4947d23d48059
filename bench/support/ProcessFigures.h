#pragma once
// The resident memory and page faults of another process, as the desktop benchmarks read
// them.

#include <sys/types.h>

#include <fstream>
#include <sstream>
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

// The page faults a process has taken so far that read nothing from disk, its threads
// included: each is a first touch of a page, which a virtual machine can make cost tens
// of microseconds. 0 when it is gone.
inline long minorPageFaults(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name in parentheses, which may hold spaces:
    // state, ppid, pgrp, session, tty, tpgid, flags, minflt.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    for (int i = 0; i < 8 && fields >> field; ++i) {}
    return fields ? std::stol(field) : 0;
}

} // namespace vorlix::bench
