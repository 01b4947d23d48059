#pragma once
// The ten colours of the user's palette as colour dots on the "Generale" page; a click
// (or a double click) on one opens the palette editor's dialog for that slot. Rebuilt
// from the settings whenever the palette changes, whoever changed it.

#include <QWidget>

#include <vector>

namespace vorlix {

class PaletteEditor;
class Settings;
class SwatchButton;

class PaletteSwatches : public QWidget {
    Q_OBJECT

public:
    PaletteSwatches(Settings& settings, PaletteEditor& editor, QWidget* parent = nullptr);

    void rebuild();
    std::vector<SwatchButton*> swatches() const;

private:
    Settings& m_settings;
    PaletteEditor& m_editor;
};

} // namespace vorlix
