#pragma once
// A file-name template field with a live example under it ("Esempio: Scatto 2026-…").
// Every edit is stored at once: the text without surrounding spaces and tabs, or the
// fallback template when nothing else is left. The field keeps what the user typed.
//
// The example may reach 40 pixels further left than the field, which holds the usual
// names whole; a longer one is cut at its end, where the name is least told apart.

#include "core/formats/FilenameTemplate.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace vorlix {

class ElidedLabel;

class TemplateEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int fieldWidth = 220;
    static constexpr int exampleWidth = 260;
    // The application the example's name comes from.
    static const QString exampleAppName;

    TemplateEditor(FilenameTemplate fallback, std::function<FilenameTemplate()> get,
                   std::function<void(const FilenameTemplate&)> set, QWidget* parent = nullptr);

    // Shows the stored template and its example.
    void reload();
    // The template that the field's text stands for.
    FilenameTemplate shownTemplate() const;
    void updateExample();

    QLineEdit* field() const { return m_field; }
    // The example's full text (the label may cut it at its end).
    const QString& exampleText() const;
    ElidedLabel* example() const { return m_example; }

private:
    void textEdited();

    QLineEdit* m_field;
    ElidedLabel* m_example;
    FilenameTemplate m_fallback;
    std::function<FilenameTemplate()> m_get;
    std::function<void(const FilenameTemplate&)> m_set;
};

} // namespace vorlix
