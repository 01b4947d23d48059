// Annotation clipboard JSON offered by any program: decoding refuses what it does not
// take, data nested deeper than the cap included; what it takes round-trips, has bounds
// and pastes into a small document.

#include "FuzzSupport.h"

#include "core/document/AnnotationClipboard.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace vorlix;

namespace {

// How deep the data's arrays and objects nest, as the JSON parser itself counts them.
int nestingDepth(const QByteArray& bytes)
{
    int deepest = 0;
    (void)Json::parse(bytes.begin(), bytes.end(), [&](int depth, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            deepest = std::max(deepest, depth + 1);
        return true;
    });
    return deepest;
}

// One 400 × 300 pixel panel at the origin, so a paste meets both owners.
DocumentModel smallDocument()
{
    Panel panel;
    panel.id = QUuid("{00000000-0000-4000-8000-000000000001}");
    panel.imageID = QUuid("{00000000-0000-4000-8000-000000000002}");
    panel.pixelSize = {400, 300};
    DocumentModel doc;
    doc.panels = {panel};
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<AnnotationClipboard> clipboard = AnnotationClipboard::decode(bytes);
    if (!clipboard)
        return 0;
    if (nestingDepth(bytes) > maximumNestingDepth)
        fuzz::fail("data nested deeper than the cap was taken");
    if (AnnotationClipboard::decode(clipboard->encoded()) != clipboard)
        fuzz::fail("decode(encoded()) differs from the clipboard");
    (void)clipboard->bounds();
    DocumentModel doc = smallDocument();
    const std::vector<QUuid> ids =
        clipboard->paste(doc, {AnnotationClipboard::pasteOffset, AnnotationClipboard::pasteOffset});
    if (ids.size() != clipboard->items.size())
        fuzz::fail("paste added a different number of annotations");
    return 0;
}
