#pragma once
// The text of the settings' INI file, written here so that it reaches the disk through
// WholeFile: Qt's own settings writer hands its file to QSaveFile, whose Qt 6.4 commit() put
// an empty file in the place of the settings on a full disk and reported success.
//
// The text is Qt's INI format as Qt 6.4 writes it, byte for byte for a file written anew
// (the test holds it to Qt's own), so that Qt reads every value back as it reads its own: a
// key "group/name" in section [group], the others in [General], each section's keys in
// order; text, numbers and booleans as text, lists joined by ", ", bytes as
// "@ByteArray(…)", dates and other types as Qt streams them.

#include <QByteArray>
#include <QVariantMap>

namespace vorlix::IniText {

QByteArray of(const QVariantMap& values);

} // namespace vorlix::IniText
