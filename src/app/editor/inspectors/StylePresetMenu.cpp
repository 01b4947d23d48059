/*
 * Builds and serves the style-preset pull-down. `makePopup` creates the button and its menu, and
 * `fillPresetMenu` rebuilds the menu from the stored library each time it opens. Each command that
 * changes presets reads the library fresh from the settings, changes a copy and writes it back
 * through `store`, which also re-titles the popup. Commands that need the canvas do nothing once
 * it is gone. The naming commands go through an asynchronous text dialog, whose answer is handled
 * only while this object still exists.
 */
#include "app/editor/inspectors/StylePresetMenu.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/support/Alerts.h"
#include "app/support/Beeper.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "app/support/SystemFont.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Font size and field width handed to the name dialog in askPresetName.
constexpr double dialogFontSize = 13;
constexpr double dialogFieldWidth = 240;

} // namespace

QString presetTitle(const StylePresetLibrary& library, AnnotationKind kind, const std::optional<Style>& editedStyle)
{
    const std::optional<StylePreset> selected = library.selectedPreset(kind);
    if (!selected)
        return u"Preset"_s;
    // With no edited style (no canvas or nothing being edited), the title never shows as modified.
    if (editedStyle && *editedStyle != selected->style)
        return selected->name + u" (modificato)"_s;
    return selected->name;
}

QString defaultPresetName(AnnotationKind kind, std::size_t presetCount)
{
    QString name = displayName(kind);
    // Only the first character is upper-cased. For example, a kind shown as "rettangolo" with two
    // presets stored gives "Rettangolo 3".
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + u' ' + QString::number(presetCount + 1);
}

StylePresetMenu::StylePresetMenu(CanvasView* canvas, Settings& settings, QWidget* dialogOwner)
    : m_canvas(canvas), m_settings(settings), m_dialogOwner(dialogOwner)
{
}

QToolButton* StylePresetMenu::makePopup(AnnotationKind kind)
{
    auto* button = new QToolButton;
    // InstantPopup opens the menu on any press of the button, with no separate arrow.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(withPixelSize(button->font(), 11));
    button->setToolTip(u"Preset di stile: salva lo stile attuale e richiamalo con i tasti 1–9"_s);
    auto* menu = new QMenu(button);
    const std::string_view kindText = enumText(kind);
    // The menu is named after the kind's text code.
    menu->setObjectName(QString::fromLatin1(kindText.data(), qsizetype(kindText.size())));
    button->setMenu(menu);
    // The menu is refilled on every opening, so presets saved elsewhere appear; the fill just
    // below gives the menu content before its first opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, kind] { fillPresetMenu(menu, kind); });
    fillPresetMenu(menu, kind);
    // Only the popup made last is kept, and refreshTitle re-titles that one alone; the QPointer
    // reads null once the button is destroyed.
    m_popup = button;
    m_popupKind = kind;
    refreshTitle();
    return button;
}

QString StylePresetMenu::presetTitle(AnnotationKind kind) const
{
    std::optional<Style> edited;
    // Without a canvas or a style context, the edited style stays empty.
    if (m_canvas)
        if (const std::optional<CanvasStyleEditing::StyleContext> context =
                m_canvas->canvas().styleEditing().styleContext())
            edited = context->style;
    // The call is qualified because the member of the same name hides the free function.
    return vorlix::presetTitle(library(), kind, edited);
}

void StylePresetMenu::refreshTitle()
{
    if (m_popup)
        m_popup->setText(presetTitle(m_popupKind));
}

void StylePresetMenu::fillPresetMenu(QMenu* menu, AnnotationKind kind)
{
    // The submenus of the last opening belong to the menu, not to its actions.
    for (QMenu* submenu : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    menu->clear();
    // One copy of the library serves the whole fill, so the listed presets and the selected index
    // come from the same state.
    const StylePresetLibrary stored = library();
    const std::vector<StylePreset> presets = stored.presets(kind);
    const std::optional<std::size_t> selected = stored.selectedIndex(kind);

    for (std::size_t i = 0; i < presets.size(); ++i) {
        // The tab puts the key that recalls the preset in the menu's shortcut column.
        QAction* item = menu->addAction(presets[i].name + u'\t' + QString::number(i + 1));
        item->setCheckable(true);
        // Comparing the empty optional with i gives false, so with no selection no item is
        // checked.
        item->setChecked(selected == i);
        connect(item, &QAction::triggered, this, [this, i] { stylePresetChosen(int(i)); });
    }
    if (isTextual(kind)) {
        if (!presets.empty())
            menu->addSeparator();
        // A disabled item serves as the heading over the ready-made text styles, which are
        // indented below it.
        menu->addAction(u"Stili pronti"_s)->setEnabled(false);
        for (const auto& [preset, text] : EnumTexts<TextPreset>::table) {
            QAction* item = menu->addAction(u"    "_s + title(preset));
            // The item's data carries the ready-made style's text code.
            item->setData(QString::fromLatin1(text.data(), qsizetype(text.size())));
            // The init-capture copies the structured binding into the lambda.
            connect(item, &QAction::triggered, this, [this, preset = preset] { presetChosen(preset); });
        }
    }
    // One separator goes before the commands whenever anything stands above them.
    if (!presets.empty() || isTextual(kind))
        menu->addSeparator();

    connect(menu->addAction(u"Salva lo stile attuale…"_s), &QAction::triggered, this,
            [this, kind] { saveStylePreset(kind); });
    QAction* update = menu->addAction(u"Aggiorna lo stile attuale"_s);
    // The tooltip names the preset only when the selected index lies within the kind's list.
    if (selected && *selected < presets.size())
        update->setToolTip(u"Mette le impostazioni attuali nel preset «"_s + presets[*selected].name + u"»"_s);
    else
        update->setToolTip(u"Prima scegli un preset: poi qui lo aggiorni con le impostazioni attuali"_s);
    update->setEnabled(selected.has_value());
    connect(update, &QAction::triggered, this, [this, kind] { updateStylePreset(kind); });
    // QMenu hides action tooltips unless told to show them.
    menu->setToolTipsVisible(true);

    // The Rename and Delete submenus appear only when the kind has presets.
    if (presets.empty())
        return;
    QMenu* rename = menu->addMenu(u"Rinomina"_s);
    QMenu* remove = menu->addMenu(u"Elimina"_s);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        connect(rename->addAction(presets[i].name + u"…"_s), &QAction::triggered, this,
                [this, kind, i] { renameStylePreset(kind, int(i)); });
        connect(remove->addAction(presets[i].name), &QAction::triggered, this,
                [this, kind, i] { deleteStylePreset(kind, int(i)); });
    }
}

void StylePresetMenu::stylePresetChosen(int index)
{
    // Applies the kind's preset at this index through the canvas's style editing.
    if (m_canvas)
        m_canvas->canvas().styleEditing().applyStylePreset(index);
}

void StylePresetMenu::presetChosen(TextPreset preset)
{
    if (m_canvas)
        m_canvas->canvas().styleEditing().changeStyle(u"Stile "_s + title(preset), false,
                                                      [preset](Style& style) { apply(preset, style); });
}

void StylePresetMenu::saveStylePreset(AnnotationKind kind)
{
    if (!m_canvas)
        return;
    const std::optional<CanvasStyleEditing::StyleContext> context = m_canvas->canvas().styleEditing().styleContext();
    if (!context)
        return;
    // The style is taken now, when the dialog opens, so edits made while it is up are not saved
    // into the preset.
    const Style style = context->style;
    askPresetName(
        u"Salva preset"_s,
        u"Lo stile attuale (colore, spessore e il resto) si richiama poi dal menu Preset o con i tasti 1–9."_s,
        defaultPresetName(kind, library().presets(kind).size()), u"Salva"_s,
        [kind, style](StylePresetLibrary& stored, const QString& name) {
            stored.save(style, name, kind);
            // Saving never refuses a name, so this change never causes a beep.
            return true;
        });
}

void StylePresetMenu::updateStylePreset(AnnotationKind kind)
{
    if (!m_canvas)
        return;
    const std::optional<CanvasStyleEditing::StyleContext> context = m_canvas->canvas().styleEditing().styleContext();
    if (!context)
        return;
    StylePresetLibrary stored = library();
    const std::optional<std::size_t> selected = stored.selectedIndex(kind);
    // With no selected preset there is nothing to update, so it beeps and leaves the library as it
    // is.
    if (!selected) {
        Beeper::beep();
        return;
    }
    // Overwrites the selected preset with the current style; store then re-titles the popup, which
    // drops the "modified" mark.
    stored.update(std::int64_t(*selected), context->style, kind);
    store(stored);
}

void StylePresetMenu::renameStylePreset(AnnotationKind kind, int index)
{
    const std::vector<StylePreset> presets = library().presets(kind);
    // An index outside the kind's presets does nothing.
    if (index < 0 || std::size_t(index) >= presets.size())
        return;
    askPresetName(
        u"Rinomina preset"_s,
        u"Il nuovo nome del preset (il tasto "_s + QString::number(index + 1) + u" resta lo stesso)."_s,
        presets[std::size_t(index)].name, u"Rinomina"_s,
        [kind, index](StylePresetLibrary& stored, const QString& name) { return stored.rename(index, name, kind); });
}

void StylePresetMenu::askPresetName(const QString& title, const QString& message, const QString& name,
                                    const QString& button, LibraryChange change)
{
    Alerts::askText(title, message, name, button, dialogFontSize, dialogFieldWidth,
                    m_dialogOwner ? m_dialogOwner->window() : nullptr,
                    [guard = QPointer(this), change = std::move(change)](std::optional<QString> given) {
                        if (!guard)
                            return;
                        // The canvas gets the keyboard back whether the dialog was confirmed or
                        // cancelled.
                        guard->focusCanvas();
                        if (!given)
                            return;
                        // The library is read when the answer comes, not when the dialog opened,
                        // so changes made in between are kept.
                        StylePresetLibrary stored = guard->library();
                        if (!change(stored, *given)) {
                            Beeper::beep();
                            return;
                        }
                        guard->store(stored);
                    });
}

void StylePresetMenu::deleteStylePreset(AnnotationKind kind, int index)
{
    StylePresetLibrary stored = library();
    // Read, change, write back; store also re-titles the popup.
    stored.remove(index, kind);
    store(stored);
}

// Read from the settings on every call; this object keeps no copy.
StylePresetLibrary StylePresetMenu::library() const { return m_settings.get(setting::stylePresets); }

void StylePresetMenu::store(const StylePresetLibrary& library)
{
    m_settings.set(setting::stylePresets, library);
    refreshTitle();
}

void StylePresetMenu::focusCanvas()
{
    // Does nothing once the canvas is gone.
    if (m_canvas)
        m_canvas->setFocus(Qt::OtherFocusReason);
}

} // namespace vorlix
