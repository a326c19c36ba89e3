#pragma once

#include "shell/ClickableControl.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

// A picture button without background of its own: draws a PNG picture and a caption over what
// lies beneath it, with a translucent rounded frame under the mouse or while selected. Buttons
// of the same non-zero group on one parent keep exactly one selected. Tab reaches it and Enter
// or Space press it; assistive technology sees a push button (KVSpeedButtonAccessible).
class TKVSpeedButton : public TClickableControl<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Layout READ ButtonLayout WRITE setButtonLayout)
    Q_PROPERTY(QString Glyph READ Glyph WRITE setGlyph)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE setGroupIndex)
    Q_PROPERTY(bool DefaultDown READ DefaultDown WRITE setDefaultDown)
    Q_PROPERTY(bool DrawFrame READ DrawFrame WRITE setDrawFrame)

public:
    enum ButtonLayoutKind { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };
    enum ButtonState : quint8 { bsUp = 0, bsDisabled = 1, bsDown = 2 };

    struct Placement
    {
        QPoint picture;
        QRect text;
    };

    explicit TKVSpeedButton(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &caption);
    int ButtonLayout() const { return FLayout; }
    void setButtonLayout(int layout);
    QString Glyph() const { return FGlyphFile; }
    // Loads the PNG when the name differs (ignoring case) and the file exists; raises AppError
    // naming the file when it is not a valid picture. Does not repaint.
    void setGlyph(const QString &fileName);
    // A picture carried by the program, shown until a Glyph file replaces it.
    void setBuiltinGlyph(const QPixmap &picture);
    const QPixmap &GlyphPicture() const { return FGlyph; }
    int GroupIndex() const { return FGroupIndex; }
    void setGroupIndex(int group) { FGroupIndex = group; }
    bool DefaultDown() const { return FDown; }
    void setDefaultDown(bool down);
    bool DrawFrame() const { return FDrawFrame; }
    void setDrawFrame(bool drawFrame);
    int Spacing() const { return FSpacing; }
    ButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

    // Where picture and caption stand for the given sizes; every halving truncates.
    static Placement computePlacement(const QSize &buttonSize, const QSize &pictureSize,
                                      const QSize &textSize, int layout, int spacing);
    // The caption's size: widest line by the height of all lines; 0 x 0 when empty.
    QSize captionSize() const;
    // The placement this button paints with now.
    Placement placement() const;

    // What a click does: a grouped button becomes selected (a selected one stays so), then
    // `clicked` fires. The mouse, the keyboard and the accessible press action all end here.
    void Click() override;
    bool CanClick() const override { return isEnabled(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // TClickableControl: a frameless button shows the hand; a held mouse button keeps the
    // keys from clicking.
    void HoverChanged(bool AInside) override;
    bool HandCursor() const override { return !FDrawFrame; }
    bool KeyClicks() const override { return !FDragging; }

private:
    void pressed(QMouseEvent *event);
    void notifyGroup();
    void groupNotified(TKVSpeedButton *sender);
    void drawFrame(QPainter &painter) const;
    void drawCaptionText(QPainter &painter, const Placement &at) const;
    void drawFocus(QPainter &painter) const;

    QPixmap FGlyph;
    QString FGlyphFile;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FDragging = false;
    int FLayout = blGlyphLeft;
    int FSpacing = 4;
    bool FMouseInControl = false;
    bool FDrawFrame = true;
    ButtonState FState = bsUp;
    QString FCaption;
};
