#pragma once
// Saving a project document in a test: the save, which runs on the work pool, waited for;
// and a file system whose writes wait until the test lets them go, to act while a save runs.

#include "app/editor/document/ProjectDocument.h"
#include "core/formats/PackageFileSystem.h"
#include "support/EventLoopWaits.h"
#include "support/FaultyFileSystem.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace vorlix::test {

// Saves `document` at `path` (ProjectDocument::saveAs) and turns the event loop until the
// save has ended: its error, or nothing.
inline std::optional<QString> savedAs(ProjectDocument& document, const QString& path,
                                      PackageFileSystem& fileSystem = PackageFileSystem::system())
{
    std::optional<std::optional<QString>> ended;
    document.saveAs(
        path, [&](std::optional<QString> error) { ended = std::move(error); }, fileSystem);
    waitUntil([&] { return ended.has_value(); }, std::chrono::seconds(60));
    return ended.value_or(QStringLiteral("the save never ended"));
}

// The real file system, whose first file written waits until `release` (for at most 30 s,
// so that a save on the test's own thread ends the test rather than hanging it).
class HeldFileSystem final : public ForwardingFileSystem {
public:
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Whether a write waits now.
    bool holding() const
    {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }

    int writeFile(const QString& path, const QByteArray& data) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
            m_holding = false;
        }
        return real().writeFile(path, data);
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_holding = false;
};

} // namespace vorlix::test
