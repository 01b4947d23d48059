/*
 * A line edit for a file-name template, with a grey example label under it that renders the
 * template for now and a fixed example app name. It reads and writes the stored template through
 * the get and set callbacks it is given. A user edit stores the trimmed text, or the fallback
 * template when that text is blank, then redraws the example. reload instead copies the stored
 * pattern into the field.
 */
#include "app/settings/TemplateEditor.h"

#include "app/settings/SettingsRow.h"
#include "app/support/ElidedLabel.h"
#include "app/support/SystemFont.h"

#include <QDateTime>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vorlix {

const QString TemplateEditor::exampleAppName = u"Calamaio"_s;

namespace {

// Spaces and tabs at either end go; line breaks stay.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    // Only space and tab count as blank. For example, "  a\t" gives begin 2 and end 3, so the
    // result is "a", while "a\n" is left whole.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

TemplateEditor::TemplateEditor(FilenameTemplate fallback, std::function<FilenameTemplate()> get,
                               std::function<void(const FilenameTemplate&)> set, QWidget* parent)
    : QWidget(parent),
      m_field(new QLineEdit),
      m_example(new ElidedLabel(ElidedLabel::Cut::end)),
      m_fallback(std::move(fallback)),
      m_get(std::move(get)),
      m_set(std::move(set))
{
    m_example->setFont(systemFont(11));
    QPalette grey = m_example->palette();
    grey.setColor(QPalette::WindowText, secondaryLabelColor(*m_example));
    m_example->setPalette(grey);
    m_example->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_example->setFixedWidth(exampleWidth);
    // The fallback's pattern shows when the field is empty, which is the template that an empty
    // field stands for.
    m_field->setPlaceholderText(m_fallback.pattern);
    m_field->setFixedWidth(fieldWidth);
    connect(m_field, &QLineEdit::textEdited, this, &TemplateEditor::textEdited);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_field, 0, Qt::AlignRight);
    layout->addWidget(m_example, 0, Qt::AlignRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TemplateEditor::reload()
{
    // setText does not emit textEdited, so reloading does not write the template back through
    // m_set.
    m_field->setText(m_get().pattern);
    updateExample();
}

const QString& TemplateEditor::exampleText() const { return m_example->text(); }

FilenameTemplate TemplateEditor::shownTemplate() const
{
    const QString text = trimmedOfSpacesAndTabs(m_field->text());
    // A field holding only spaces trims to empty and so yields the fallback.
    return text.isEmpty() ? m_fallback : FilenameTemplate{text};
}

void TemplateEditor::textEdited()
{
    // The template is stored before the example is redrawn, and both use the same trimmed text.
    m_set(shownTemplate());
    updateExample();
}

void TemplateEditor::updateExample()
{
    m_example->setText(u"Esempio: "_s + shownTemplate().render(QDateTime::currentDateTime(), exampleAppName));
}

} // namespace vorlix
