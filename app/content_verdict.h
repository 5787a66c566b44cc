// The whole content check at a start, remembered while nothing changed.
//
// A start checks the whole content folder as --check-content does, which reads and builds every
// scene and template: on the desktop that is more than the rest of the start. The content and the
// executable rarely change between launches, so a clean verdict is kept in the data folder under a
// fingerprint of both, and a launch whose fingerprint matches skips the check. Only a clean verdict
// is kept: content with problems is checked, and its lines printed, on every start.
#pragma once

#include <filesystem>
#include <string>

// Every file under contentDir (path, size, modification time) and the running executable's size and
// time, as one text. Empty when it cannot be told for sure (a link, a FIFO or an unreadable entry
// in the content, or no executable to look at, as in the browser): then nothing is remembered.
std::string ContentFingerprint(const std::filesystem::path& contentDir);

// Whether dataDir holds a clean verdict for this fingerprint.
bool ContentKnownClean(const std::filesystem::path& dataDir, const std::string& fingerprint);

// Keeps a clean verdict for the fingerprint in dataDir (written aside, then moved into place, so a
// killed write leaves no half verdict). A folder that refuses the write is left alone.
void RememberContentClean(const std::filesystem::path& dataDir, const std::string& fingerprint);
