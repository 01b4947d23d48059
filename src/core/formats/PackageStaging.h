#pragma once
// The staging folders of package saves. A save writes the new package into a sibling
// folder, "<package>.tmp-" and eight hex digits, holding a lock on it while it works, and
// then swaps it into place. A save cut off by a crash leaves its staging folder behind;
// the next open or save of the package removes it, but only a folder that is provably
// such a leftover: named so, a real folder of this user, holding nothing but the files a
// package holds, and locked by no save under way. Anything else beside the package stays,
// the backup of a save cut off between its two renames above all: it may be the only
// whole copy.

#include "core/formats/FileDescriptor.h"

#include <QString>

namespace vorlix::ProjectPackage {

// The middle of a staging folder's name, between the package's name and the random part.
inline constexpr QStringView stagingInfix = u".tmp-";

// A save's lock on its staging folder, held while the object lives and gone with the
// process. Taking it waits while a tidying holds the folder (a moment at most).
class StagingLock {
public:
    explicit StagingLock(const QString& folder);
    StagingLock(StagingLock&& other) noexcept = default;
    StagingLock& operator=(StagingLock&&) = delete;

    // False when the folder at `folder` is not the one locked: a tidying took it in the
    // moment between its making and its locking. On a file system without locks nothing
    // is held, and the tidying cannot lock it either, so it leaves the folder alone.
    bool holds(const QString& folder) const;

private:
    FileDescriptor m_fd;
    bool m_vanished = false;
};

// Removes the staging folders that cut-off saves of the package at `package` left, as
// described above. Failures are ignored: this is tidying.
void removeStaleStaging(const QString& package);

} // namespace vorlix::ProjectPackage
