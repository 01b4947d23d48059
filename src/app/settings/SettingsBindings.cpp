/*
 * Records, for each control a page creates, its key, a load and a store closure, and options. A
 * user change calls changed with the binding's index. That stores the value, re-evaluates
 * enabledWhen for every binding, then runs then. reload loads every control and re-evaluates them
 * the same way. The closures keep the SettingKey by reference, so each key must outlive the
 * bindings.
 */
#include "app/settings/SettingsBindings.h"

#include "app/support/SystemFont.h"

namespace vorlix {

SettingsBindings::SettingsBindings(Settings& settings) : m_settings(settings) {}

SettingsBindings::~SettingsBindings()
{
    // A stepper's field may still report an edit as the page goes.
    for (const Binding& binding : m_bindings)
        if (auto* stepper = qobject_cast<NumberStepper*>(binding.control.data()))
            stepper->onChange = {};
}

std::size_t SettingsBindings::add(Binding binding)
{
    m_bindings.push_back(std::move(binding));
    // Bindings are only appended, so this index stays valid for the captured lambdas.
    return m_bindings.size() - 1;
}

QCheckBox* SettingsBindings::bindSwitch(const SettingKey<bool>& key, Options options)
{
    auto* box = new QCheckBox;
    box->setFont(systemFont(11));
    const std::size_t index = add({
        .key = key.text(),
        .control = box,
        .load = [this, &key, box] { box->setChecked(m_settings.get(key)); },
        .store = [this, &key, box] { m_settings.set(key, box->isChecked()); },
        .options = std::move(options),
    });
    // clicked fires only for user clicks, not for setChecked in load, so reloading writes nothing
    // back.
    connect(box, &QCheckBox::clicked, this, [this, index] { changed(index); });
    return box;
}

NumberStepper* SettingsBindings::bindStepper(const SettingKey<std::int64_t>& key, const QString& unit, Options options)
{
    // A stepper needs both limits; a key without a range stops the program.
    if (!key.range)
        qFatal("The row of \"%s\" has no range for a stepper", key.text());
    // What the page offers must read back as it was stored.
    if (key.read &&
        (key.read(key.range->minimum) != key.range->minimum || key.read(key.range->maximum) != key.range->maximum))
        qFatal("The range of \"%s\" goes beyond what its row reads", key.text());
    auto* stepper = new NumberStepper(int(key.range->minimum), int(key.range->maximum), unit);
    // The field shows the stored value as it is; a change is within the range.
    const std::size_t index = add({
        .key = key.text(),
        .control = stepper,
        .load = [this, &key, stepper] { stepper->setValue(m_settings.get(key)); },
        .store = [this, &key, stepper] { m_settings.set(key, stepper->text().toLongLong()); },
        .options = std::move(options),
    });
    stepper->onChange = [this, index](int) { changed(index); };
    return stepper;
}

QComboBox* SettingsBindings::choiceControl(const QStringList& titles)
{
    auto* popUp = new QComboBox;
    popUp->setFont(systemFont(11));
    popUp->addItems(titles);
    return popUp;
}

void SettingsBindings::changed(std::size_t index)
{
    // at throws on an index that add never returned.
    const Binding& binding = m_bindings.at(index);
    binding.store();
    refreshEnabled();
    if (binding.options.then)
        binding.options.then();
}

void SettingsBindings::reload()
{
    for (const Binding& binding : m_bindings)
        binding.load();
    refreshEnabled();
}

void SettingsBindings::refreshEnabled()
{
    for (const Binding& binding : m_bindings)
        if (binding.options.enabledWhen && binding.control)
            binding.control->setEnabled(m_settings.get(*binding.options.enabledWhen));
}

void SettingsBindings::store(std::string_view key)
{
    // Every binding with this key is stored, not only the first.
    for (const Binding& binding : m_bindings)
        if (binding.key == key)
            binding.store();
}

QWidget* SettingsBindings::control(std::string_view key) const
{
    // Returns the first binding's control for the key, or null when no binding has it.
    for (const Binding& binding : m_bindings)
        if (binding.key == key)
            return binding.control;
    return nullptr;
}

} // namespace vorlix
