#pragma once
// A one-line label for a text that can be longer than its room (a folder's path, a
// document's name): it shows as much as fits, cut with "…" where the cut loses least, and
// while it is cut its tool tip holds the whole text. It asks for the room of its whole
// text and gives way to its neighbours first.

#include <QString>
#include <QWidget>

class QFontMetrics;

namespace vorlix {

class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    enum class Cut {
        end,    // the beginning matters: "Raccolti 1079 punti…"
        middle, // both ends matter
        path,   // a path: the last part (the folder's own name) stays whole where it can
    };

    explicit ElidedLabel(Cut cut, const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    // The whole text.
    const QString& text() const { return m_text; }
    // The text as it shows at the label's present width.
    QString shownText() const;
    void setAlignment(Qt::Alignment alignment);

    // `text` cut to `width` pixels in `metrics`.
    static QString elided(const QString& text, Cut cut, const QFontMetrics& metrics, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateToolTip();

    QString m_text;
    Cut m_cut;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace vorlix
