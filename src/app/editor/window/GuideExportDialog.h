#pragma once
// The dialog that exports a document as a step-by-step guide, one step per panel: either
// one PDF file or a folder holding a picture per step and "guida.md". With the folder
// choice no file type is imposed, so the chosen name becomes the folder's.

#include <QFileDialog>
#include <QString>

#include <functional>

class QComboBox;
class QProgressDialog;

namespace vorlix {

class ProjectDocument;

class GuideExportDialog final : public QFileDialog {
public:
    enum class Format { pdf, markdown };

    GuideExportDialog(const ProjectDocument& document, QWidget* parent = nullptr);

    QComboBox* formatBox() const { return m_format; }
    Format chosenFormat() const;

    // Opens the dialog window-modal on `window` and returns; on confirmation the guide of
    // the document as it is then is exported where the user chose (`exportGuide`).
    static GuideExportDialog* show(const ProjectDocument& document, QWidget* window);

    // Exports the guide of the document as it is now to `path` in `format`, titled with the
    // last part of the path: a folder's whole name (an image named with the time has dots
    // in it), a file's without its extension. The pictures are made and the file or
    // folder written on the work pool, while a dialog window-modal on `window` shows how
    // far it has come after a moment; its "Annulla" stops it before anything is written.
    // The file or folder is written only once every picture is made. No steps, or no
    // PDF: a beep and nothing written. A file or folder that cannot be written, or step
    // pictures that could not be made, are told in an alert on `window`. `done` hears, on
    // the interface thread, whether the guide was written; not once `window` has gone,
    // which stops the export. The progress dialog, or null when nothing was started.
    static QProgressDialog* exportGuide(const ProjectDocument& document, const QString& path, Format format,
                                        QWidget* window, std::function<void(bool written)> done = {});

protected:
    // With the folder choice, a typed name that is an existing folder chooses it, after
    // asking whether its guide may be replaced.
    void accept() override;

private:
    void formatChanged();

    QComboBox* m_format = nullptr;
};

} // namespace vorlix
