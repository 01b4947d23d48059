#pragma once
// The property bar's document settings, shown with nothing selected under the select
// tool: the background, the margin, the panels' shadow and corners, their layout and
// spacing, rearranging and numbering them. Each control is a row of a table.

#include "app/editor/inspectors/ModelRows.h"

namespace vorlix {

class ClosureCheckbox;

// A slider over a number of the document: the whole drag is one step `actionName`.
struct DocumentSliderRow {
    const char16_t* title = u"";
    double minimum = 0;
    double maximum = 0;
    double (*get)(const DocumentModel&) = nullptr;
    void (*set)(DocumentModel&, double) = nullptr;
    const char16_t* actionName = u"";
};
struct DocumentSwitchRow {
    const char16_t* title = u"";
    bool (*get)(const DocumentModel&) = nullptr;
    void (*set)(DocumentModel&, bool) = nullptr;
    const char16_t* actionName = u"";
};

class DocumentRows final : public ModelRows {
public:
    // Appends its rows to `bar`, which outlives it.
    explicit DocumentRows(PropertyBar& bar);

private:
    QWidget* backgroundSwatches();
    QWidget* slider(const DocumentSliderRow& row);
    ClosureCheckbox* toggle(const DocumentSwitchRow& row);
};

} // namespace vorlix
