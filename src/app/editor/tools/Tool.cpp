/*
 * Answers questions about a tool by reading its row through `toolRow`. It also keeps the toolbar
 * groups' titles in a small table tied to ToolGroup at compile time. Lookups by key and by case
 * name walk the rows in toolbar order and return the first match.
 */
#include "app/editor/tools/Tool.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Declaration order, the Strumenti menu's, as opposed to the rows' toolbar order.
constexpr std::array declared = allEnumerators<Tool>();

struct GroupRow {
    ToolGroup group;
    const char16_t* title;
};
constexpr std::array groups{
    GroupRow{.group = ToolGroup::drawing, .title = u"Disegno"},
    GroupRow{.group = ToolGroup::marking, .title = u"Marcatura"},
    GroupRow{.group = ToolGroup::effects, .title = u"Effetti"},
    GroupRow{.group = ToolGroup::utility, .title = u"Utilità"},
};
// `groupTitle` indexes this array by the group's value, so its rows must stay in ToolGroup's
// order.
static_assert(everyEnumeratorHasItsRow<groups, &GroupRow::group>(), "one title per tool group");

} // namespace

std::span<const Tool> allTools() { return declared; }

QString title(Tool tool) { return QString::fromUtf16(toolRow(tool).title); }

char key(Tool tool) { return toolRow(tool).key; }

std::optional<AnnotationKind> annotationKind(Tool tool) { return toolRow(tool).kind; }

QString rawValue(Tool tool) { return QString::fromLatin1(toolRow(tool).name); }

const Icon& icon(Tool tool) { return drawing(toolRow(tool).picture); }

QString toolbarLabel(Tool tool)
{
    const ToolRow& row = toolRow(tool);
    // A null label falls back to the title: ruler shows "Righello", ocr shows "OCR".
    return QString::fromUtf16(row.label ? row.label : row.title);
}

QString toolbarToolTip(Tool tool) { return title(tool) + u" ("_s + QChar(key(tool)).toUpper() + u')'; }

// Ruler, key 'm', gives "Righello\tM".
QString menuTitle(Tool tool) { return title(tool) + u'\t' + QChar(key(tool)).toUpper(); }

QString groupTitle(ToolGroup group) { return QString::fromUtf16(groups[std::size_t(group)].title); }

bool worksOnPanels(Tool tool)
{
    const ToolRow& row = toolRow(tool);
    // The only gesture row with `worksOnPanelImages` set is cutStrip; otherwise the tool qualifies
    // when the kind it draws passes `isPanelFilter`.
    return worksOnPanelImages(row.gesture) || (row.kind && isPanelFilter(*row.kind));
}

std::optional<Tool> toolForKey(char key)
{
    const auto rows = toolRows();
    // Keys are unique by the table's static check, so the first match is the only one; 'A' matches
    // nothing because keys are lower case.
    const auto found = std::ranges::find(rows, key, &ToolRow::key);
    return found == rows.end() ? std::nullopt : std::optional(found->tool);
}

std::optional<Tool> toolNamed(const QString& text)
{
    const auto rows = toolRows();
    // The match is case-sensitive: "ColorPicker" finds nothing.
    const auto found = std::ranges::find_if(rows, [&](const ToolRow& row) { return text == QLatin1String(row.name); });
    return found == rows.end() ? std::nullopt : std::optional(found->tool);
}

} // namespace vorlix
