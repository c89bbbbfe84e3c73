/*
 * Replays a list of drawing operations on a QPainter and turns a widget's events into callbacks.
 * DrawPaintOps walks the list once, in order, so later shapes cover earlier ones, and it remembers
 * the pen and font size between operations to avoid setting them again. TPaintBox holds no picture
 * of its own: on a paint event it opens a painter and hands it to OnPaint. Mouse positions are
 * rounded to whole pixels in the box's own coordinates before they are passed on. An unset
 * callback is skipped, except that double-clicks and the wheel then go to QWidget's own handling.
 */
#include "ui/qt/uPaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>

namespace quorvane {

namespace {

QColor ToQColor(TRGBColor C, uint8_t Alpha = 255) { return QColor(C.R, C.G, C.B, Alpha); }

// Cosmetic keeps the line one device pixel wide even if the painter is scaled. Dash lengths count
// in pen widths, so {1, 1} means one pixel on and one off.
QPen OnePixelPen(TRGBColor Color, TPenStyle Style) {
    QPen Pen(ToQColor(Color));
    Pen.setWidth(1);
    Pen.setCosmetic(true);
    if (Style == psDot) Pen.setDashPattern({1, 1});  // dot, gap, dot...
    return Pen;
}

QPoint ToQPoint(TPixelPoint P) { return {P.X, P.Y}; }

}  // namespace

void DrawPaintOps(QPainter& Canvas, const TPaintOps& Ops) {
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    // Runs of lines in one colour (a waveform's columns) keep their pen.
    bool HavePen = false;
    TRGBColor PenColor;
    TPenStyle PenStyle = psSolid;
    // Compares against the last pen set through here. HavePen is false until the first call and
    // after text, so PenColor and PenStyle count only while it is true.
    const auto UsePen = [&](TRGBColor Color, TPenStyle Style) {
        if (HavePen && Color == PenColor && Style == PenStyle) return;
        Canvas.setPen(OnePixelPen(Color, Style));
        HavePen = true;
        PenColor = Color;
        PenStyle = Style;
    };
    // No real point size is -1, so the first text sets the font.
    int32_t FontSize = -1;
    for (const TPaintOp& Op : Ops) {
        // Right and Bottom are exclusive: Left 10 and Right 14 give a width of 4, covering pixels
        // 10 to 13.
        const QRect Rect(Op.Rect.Left, Op.Rect.Top, Op.Rect.Right - Op.Rect.Left, Op.Rect.Bottom - Op.Rect.Top);
        switch (Op.Kind) {
            case pkFillRect:
                Canvas.fillRect(Rect, ToQColor(Op.Color, Op.Alpha));
                break;
            case pkLine: {
                UsePen(Op.Color, Op.PenStyle);
                QPoint From = ToQPoint(Op.Points.at(0));
                QPoint To = ToQPoint(Op.Points.at(1));
                // A line covers its start and not its end point: pull straight ends back one pixel.
                if (From.x() == To.x() && From.y() != To.y())
                    To.ry() += To.y() > From.y() ? -1 : 1;
                else if (From.y() == To.y() && From.x() != To.x())
                    To.rx() += To.x() > From.x() ? -1 : 1;
                else if (From == To)
                    break;
                // Slanted lines arrive here with both ends as given. A straight line from (0, 5)
                // to (10, 5) now ends at (9, 5).
                Canvas.drawLine(From, To);
                break;
            }
            case pkPolyline: {
                UsePen(Op.Color, Op.PenStyle);
                QPolygon Line;
                for (const TPixelPoint& P : Op.Points) Line << ToQPoint(P);
                // Unlike pkLine, no end is pulled back: the last point is drawn too.
                Canvas.drawPolyline(Line);
                break;
            }
            case pkPoint:
                UsePen(Op.Color, Op.PenStyle);
                Canvas.drawPoint(ToQPoint(Op.Points.at(0)));
                break;
            case pkFrameRect:
                UsePen(Op.Color, psSolid);
                // drawRect also fills with the current brush, which would paint over what lies
                // inside the frame.
                Canvas.setBrush(Qt::NoBrush);
                // Qt's outline of a rectangle lies one pixel beyond its right and bottom edges.
                Canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
                break;
            case pkText: {
                if (Op.FontPointSize != FontSize) {
                    QFont Font = Canvas.font();
                    Font.setPointSize(Op.FontPointSize);
                    Canvas.setFont(Font);
                    FontSize = Op.FontPointSize;
                }
                Canvas.setPen(ToQColor(Op.Color));
                // The text colour went to the painter without UsePen. If the old pen were still
                // remembered, a black line after black line and red text would come out red.
                HavePen = false;
                Canvas.setBackgroundMode(Qt::OpaqueMode);
                Canvas.setBackground(ToQColor(Op.Background));
                const QPoint At = ToQPoint(Op.Points.at(0));
                // The rectangle only anchors the text at its top left corner; its great size keeps
                // long text from being clipped.
                Canvas.drawText(QRect(At, QSize(100000, 1000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                QString::fromStdString(Op.Text));
                // Back to transparent, so the text's background colour applies to this text alone.
                Canvas.setBackgroundMode(Qt::TransparentMode);
                break;
            }
        }
    }
}

// Qt does not erase the box before a paint event with this attribute, so OnPaint has to cover the
// whole area.
TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TPaintBox::paintEvent(QPaintEvent* /*Event*/) {
    QPainter Canvas(this);
    if (OnPaint) OnPaint(Canvas);
}

// Reports a press of any button, while mouseReleaseEvent passes on the left one alone.
void TPaintBox::mousePressEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    if (OnMouseDown) OnMouseDown(Event->button(), Event->modifiers(), At.x(), At.y());
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (!OnDoubleClick) {
        // QWidget's version calls mousePressEvent, so the second click reaches OnMouseDown.
        QWidget::mouseDoubleClickEvent(Event);
        return;
    }
    const QPoint At = Event->position().toPoint();
    OnDoubleClick(At.x(), At.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    // A move has no button of its own, so the held state comes from buttons().
    if (OnMouseMove) OnMouseMove(At.x(), At.y(), (Event->buttons() & Qt::LeftButton) != 0);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    // button() is the one just released; buttons() no longer contains it.
    if (OnMouseUp && Event->button() == Qt::LeftButton) OnMouseUp(At.x(), At.y());
}

void TPaintBox::wheelEvent(QWheelEvent* Event) {
    if (!OnWheel) {
        QWidget::wheelEvent(Event);
        return;
    }
    // Vertical movement wins when both are present: (0, 120) and (30, 120) give 120, (-120, 0)
    // gives -120.
    const QPoint Angle = Event->angleDelta();
    // A horizontal wheel scrolls like the vertical one.
    OnWheel(Angle.y() != 0 ? Angle.y() : Angle.x(), Event->modifiers(), qRound(Event->position().x()));
    Event->accept();
}

void TPaintBox::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (OnResize) OnResize();
}

}  // namespace quorvane
