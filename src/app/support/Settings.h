#pragma once
// The one typed store of the user's preferences. Every key has its row in the table of
// every key (SettingName.h) and is a `SettingKey` in the namespace `setting`, declared with
// the others of its area (CaptureSettings.h, EditorSettings.h, StyleSettings.h,
// ExportSettings.h, HistorySettings.h, UpdateSettings.h), with its type, its default and
// its rules, read and written through `get(key)` and `set(key, value)`. Reading never
// fails: a missing, mistyped or undecodable value reads as the key's default. Nothing is
// cached except the two folder bookmarks, so a value written through any path is seen by
// the next read. A new key goes into the table and its area's header.
//
// The store itself is this class's alone: a value read by its raw key would pass by its
// row's default and rules.
//
// Values that would do harm when used as stored (a history kept for 0 days, a delay
// of -5 s or of a year) are brought into a safe range by their rows' `read`; the file
// itself is never rewritten by reading a value (only a folder bookmark that is found
// lost or replaced is updated by its read).

#include "app/support/BookmarkedFolder.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/SettingKey.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace vorlix {

struct CaptureSize;

class Settings {
public:
    Settings(std::unique_ptr<DefaultsStore> defaults, NotificationCenter& notifications);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The application's settings over its INI file, made on first use, with the centre
    // their changes are posted to. Only the executable asks for them: it hands them to
    // the shell, which hands them on.
    static Settings& shared();

    NotificationCenter& notifications() { return m_notifications; }

    template <class T>
    T get(const SettingKey<T>& key) const;
    template <class T>
    void set(const SettingKey<T>& key, std::type_identity_t<T> value);

    // Appends a size to the capture sizes unless an equal one is stored or the list is full.
    void addCaptureSize(const CaptureSize& size);
    // Removes the stored tool styles and posts setting::toolStylesDidReset.
    void resetToolStyles();
    // The stamp text for a shot taken at `date` in the current locale and time zone;
    // nothing when stamps are off.
    std::optional<QString> timestamp(const QDateTime& date) const;

    BookmarkedFolder& historyBookmark();
    BookmarkedFolder& projectsBookmark();
    // The chosen history folder while it is usable; else the default history folder.
    // A chosen folder found lost posts setting::historyFolderDidReset on the next turn
    // of the event loop.
    QString historyFolder();

private:
    std::unique_ptr<DefaultsStore> m_defaults;
    NotificationCenter& m_notifications;
    std::unique_ptr<BookmarkedFolder> m_historyBookmark;
    std::unique_ptr<BookmarkedFolder> m_projectsBookmark;
};

template <class T>
T Settings::get(const SettingKey<T>& key) const
{
    std::optional<T> stored = SettingCoding<T>::read(m_defaults->object(key.key()));
    T value = stored ? std::move(*stored) : key.defaultValue();
    return key.read ? key.read(std::move(value)) : value;
}

template <class T>
void Settings::set(const SettingKey<T>& key, std::type_identity_t<T> value)
{
    if (key.write)
        value = key.write(std::move(value));
    const std::optional<QVariant> stored = SettingCoding<T>::write(value);
    if (!stored)
        return;
    m_defaults->set(key.key(), *stored);
    if (key.notification)
        m_notifications.post(*key.notification);
}

} // namespace vorlix
