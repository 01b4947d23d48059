/*
 * Holds the built-in hot-key bindings, the desktop's own shortcuts, the check that refuses a
 * combination, and the JSON coding of the bindings. conflict reads the static shortcut table
 * before the instance's bindings. decode and encode use the same enum names, so an encoded
 * configuration decodes back to equal bindings.
 */
#include "core/formats/HotkeyConfiguration.h"

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

using M = KeyCombo::Modifiers;

KeyCombo combo(std::uint32_t keyCode, M modifiers) { return {keyCode, modifiers}; }

} // namespace

// A function-local static, built once on first call; every caller gets a reference to the same
// object.
const HotkeyConfiguration& HotkeyConfiguration::defaults()
{
    static const HotkeyConfiguration configuration{{
        {HotkeyAction::captureArea, combo(KeyCode::digit2, M::command | M::shift)},
        {HotkeyAction::captureFullScreen, combo(KeyCode::digit1, M::command | M::shift)},
        {HotkeyAction::recognizeText, combo(KeyCode::o, M::command | M::option | M::control)},
        {HotkeyAction::captureAllInOne, combo(KeyCode::digit2, M::command | M::shift | M::control)},
    }};
    return configuration;
}

const std::vector<HotkeyConfiguration::SystemShortcut>& HotkeyConfiguration::systemShortcuts()
{
    // Read only while the static table below is first built.
    const M ctrlAlt = M::command | M::option;
    static const std::vector<SystemShortcut> table{
        {combo(KeyCode::print, M{}), u"Schermata del sistema"_s},
        {combo(KeyCode::print, M::option), u"Schermata di una finestra del sistema"_s},
        {combo(KeyCode::print, M::shift), u"Schermata di un'area del sistema"_s},
        {combo(KeyCode::tab, M::option), u"Passaggio tra le finestre"_s},
        {combo(KeyCode::f4, M::option), u"Chiusura della finestra"_s},
        {combo(KeyCode::f2, M::option), u"Esecuzione di un comando"_s},
        {combo(KeyCode::leftSuper, M::control), u"Panoramica delle attività"_s},
        {combo(KeyCode::l, M::control), u"Blocco dello schermo"_s},
        {combo(KeyCode::t, ctrlAlt), u"Apertura del terminale"_s},
        {combo(KeyCode::l, ctrlAlt), u"Blocco dello schermo"_s},
        {combo(KeyCode::forwardDelete, ctrlAlt), u"Uscita dalla sessione"_s},
        {combo(KeyCode::leftArrow, ctrlAlt), u"Cambio dell'area di lavoro"_s},
        {combo(KeyCode::rightArrow, ctrlAlt), u"Cambio dell'area di lavoro"_s},
        {combo(KeyCode::upArrow, ctrlAlt), u"Cambio dell'area di lavoro"_s},
        {combo(KeyCode::downArrow, ctrlAlt), u"Cambio dell'area di lavoro"_s},
    };
    return table;
}

// The first failing test decides the answer. For example, captureArea's own combo asked for
// captureArea gives nothing, but asked for captureFullScreen gives otherAction(captureArea).
std::optional<HotkeyConfiguration::Conflict> HotkeyConfiguration::conflict(const KeyCombo& candidate,
                                                                           HotkeyAction action) const
{
    if (!candidate.isValidGlobalShortcut())
        return Conflict::invalid();
    for (const SystemShortcut& shortcut : systemShortcuts())
        if (shortcut.combo == candidate)
            return Conflict::system(shortcut.name);
    // bindings is a std::map, so actions are visited in enumeration order, and with duplicates the
    // earliest other action is reported.
    for (const auto& [other, bound] : bindings)
        if (other != action && bound == candidate)
            return Conflict::otherAction(other);
    return std::nullopt;
}

HotkeyConfiguration JsonCoding<HotkeyConfiguration>::decode(const JsonValue& v)
{
    v.expectObject();
    // Starts empty rather than from defaults(), so an action missing from the JSON stays unbound.
    HotkeyConfiguration configuration;
    v.key("bindings").forEachMember([&](const std::string& name, const JsonValue& value) {
        const std::optional<HotkeyAction> action = enumFromText<HotkeyAction>(name);
        if (!action)
            value.fail(DecodeErrorKind::dataCorrupted, "\"" + name + "\" is not a hot-key action.");
        // Assignment means a repeated name keeps the last value visited.
        configuration.bindings[*action] = decodeJson<KeyCombo>(value);
    });
    return configuration;
}

Json JsonCoding<HotkeyConfiguration>::encode(const HotkeyConfiguration& configuration)
{
    Json bindings = Json::object();
    // Only bound actions are written, keyed by the same text decode parses.
    for (const auto& [action, combo] : configuration.bindings)
        bindings[std::string(enumText(action))] = encodeJson(combo);
    return Json{{"bindings", bindings}};
}

} // namespace vorlix
