#pragma once
// The controls of a settings page bound to their keys. Each `bind…` makes the control of
// one row of the page's table and binds it to its key once; from then on, in this one
// place, `reload()` shows every key's stored value in its control, and a change a person
// makes is stored at once, then handed to the binding's `then`. A control may be enabled
// only while a flag reads true (the loupe needs a frozen screen).
//
//   bindSwitch   a check box for a flag
//   bindStepper  a NumberStepper for a whole number, over the range of the key's row
//   bindChoice   a pop-up of values of the key's type, each with its title
//
// Adding a flag to a page is one row of its table:
//
//   {.label = u"Congela lo schermo"_s, .detail = u"Mentre scegli l'area lo schermo resta fermo"_s,
//    .control = bindings.bindSwitch(setting::freezeScreen)},
//
// Key rows are constants of the program: a binding keeps a reference to its row.

#include "app/settings/NumberStepper.h"
#include "app/settings/SettingsRow.h"
#include "app/support/SettingKey.h"
#include "app/support/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vorlix {

// One value a pop-up offers, with what it shows.
template <class T>
struct SettingChoice {
    T value;
    QString title;
};

// What a binding does beyond showing and storing its key.
struct BindingOptions {
    // Enabled only while this flag reads true.
    const SettingKey<bool>* enabledWhen = nullptr;
    // After a person's change has been stored.
    std::function<void()> then = {};
};

class SettingsBindings : public QObject {
public:
    using Options = BindingOptions;

    explicit SettingsBindings(Settings& settings);
    ~SettingsBindings() override;

    QCheckBox* bindSwitch(const SettingKey<bool>& key, Options options = {});
    NumberStepper* bindStepper(const SettingKey<std::int64_t>& key, const QString& unit, Options options = {});
    // A stored value that is none of the choices shows the first.
    template <class T>
    QComboBox* bindChoice(const SettingKey<T>& key, std::vector<SettingChoice<T>> choices, Options options = {});

    // Every bound control shows its key's stored value, and is enabled as its flag says.
    void reload();
    // Stores what the control of `key` shows, as a change would, without its `then`.
    template <class T>
    void store(const SettingKey<T>& key)
    {
        store(key.text());
    }

    // The control bound to `key`, when it is a `Control`.
    template <class Control, class T>
    Control* control(const SettingKey<T>& key) const
    {
        return qobject_cast<Control*>(control(key.text()));
    }

private:
    struct Binding {
        std::string_view key;
        QPointer<QWidget> control;
        std::function<void()> load;  // stored value → control
        std::function<void()> store; // control → stored value
        Options options;
    };

    std::size_t add(Binding binding);
    QComboBox* choiceControl(const QStringList& titles);
    void changed(std::size_t index);
    void refreshEnabled();
    void store(std::string_view key);
    QWidget* control(std::string_view key) const;

    Settings& m_settings;
    std::vector<Binding> m_bindings;
};

template <class T>
QComboBox* SettingsBindings::bindChoice(const SettingKey<T>& key, std::vector<SettingChoice<T>> choices,
                                        Options options)
{
    QStringList titles;
    for (const SettingChoice<T>& choice : choices)
        titles << choice.title;
    QComboBox* popUp = choiceControl(titles);
    const std::size_t index = add({
        .key = key.text(),
        .control = popUp,
        .load =
            [this, &key, popUp, choices] {
                const auto found = std::ranges::find(choices, m_settings.get(key), &SettingChoice<T>::value);
                popUp->setCurrentIndex(found == choices.end() ? 0 : int(found - choices.begin()));
            },
        .store = [this, &key, popUp,
                  choices] { m_settings.set(key, choices.at(std::size_t(std::max(popUp->currentIndex(), 0))).value); },
        .options = std::move(options),
    });
    connect(popUp, &QComboBox::activated, this, [this, index] { changed(index); });
    return popUp;
}

} // namespace vorlix
