#pragma once
// Where the session sets no XDG_RUNTIME_DIR (a start through su, cron or a bare X session),
// Qt makes a private folder of its own in the temporary folder and warns about it, in
// English, each time the folder is asked for: the first line a person starting the program
// would read. The program says it once instead, in Italian, on its error output as its
// other start-up messages ("vorlix: …"), with the folder it uses; every other message of
// Qt's passes unchanged.

namespace vorlix {

// Takes over Qt's warning above for the rest of the run; call before anything asks for the
// runtime folder.
void sayRuntimeFolderFallbackOnce();

} // namespace vorlix
