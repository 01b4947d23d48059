#pragma once
// The number field of every numeric setting: a field, a stepper and a unit, as the
// settings pages show them (SettingsRow.h).

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class QToolButton;

namespace vorlix {

// An integer within a fixed range: typed into the field or stepped with the arrows. Every
// change, from either, is brought into the range, written back to both and handed to
// `onChange`. Pages show a value with `setValue`, which writes it as given.
class NumberStepper : public QWidget {
    Q_OBJECT

public:
    NumberStepper(int minimum, int maximum, const QString& unit, QWidget* parent = nullptr);

    std::function<void(int)> onChange;

    // Shows `value` in the field and puts the arrows at it (within the range).
    void setValue(std::int64_t value);
    // What the field shows.
    QString text() const;
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    QLineEdit* field() const { return m_field; }
    QToolButton* upArrow() const { return m_up; }
    QToolButton* downArrow() const { return m_down; }

    // What a change from the field or the arrows does with the value it carries.
    void changed(std::int64_t value);

private:
    void step(int by);

    QLineEdit* m_field;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum;
    int m_maximum;
    int m_stepperValue;
};

} // namespace vorlix
