// TSplitter: a bar on the inner edge of the control it resizes (see TSplitter). Dragging it moves
// the bar in the page; on release the page posts "onmoved" with the new size of that control in
// pixels. The server takes a size inside MinSize..MaxControlSize (asking OnCanResize), resizes the
// control and fires OnMoved; any other value changes nothing and sends the state again.
#include "vnVclsExports.h"

namespace {

TSplitter* control(TComponent* ACtrl)
{
    auto* splitter = qobject_cast<TSplitter*>(ACtrl);
    if (!splitter)
        throw std::invalid_argument("vntsplitter: not a TSplitter");
    return splitter;
}

// The bar's place: on the resized control's inner edge, across the parent.
std::string barStyle(const TSplitter* ASplitter)
{
    const int size = ASplitter->ControlSize();
    const std::string thick = std::to_string(ASplitter->Vertical() ? ASplitter->Width() : ASplitter->Height()) + "px;";
    switch (ASplitter->Align()) {
    case alLeft:
        return "position:absolute;top:0px;bottom:0px;left:" + std::to_string(size) + "px;width:" + thick + "cursor:col-resize;";
    case alRight:
        return "position:absolute;top:0px;bottom:0px;right:" + std::to_string(size) + "px;width:" + thick + "cursor:col-resize;";
    case alTop:
        return "position:absolute;left:0px;right:0px;top:" + std::to_string(size) + "px;height:" + thick + "cursor:row-resize;";
    case alBottom:
        return "position:absolute;left:0px;right:0px;bottom:" + std::to_string(size) + "px;height:" + thick + "cursor:row-resize;";
    default:
        return std::string();
    }
}

template <class TWriter>
void describe(const TSplitter* ASplitter, TWriter& AOut)
{
    TVNStyleOptions options;
    options.Extra = barStyle(ASplitter);
    if (ASplitter->Beveled())
        options.Extra += "border:1px outset #dcdfe6;";
    AOut.Control(ASplitter, options);
    // Direction of the size against the mouse: 1 grows with x (y), -1 shrinks, 0 no control.
    const bool attached = ASplitter->ResizeControl() != nullptr;
    const TAlign align = ASplitter->Align();
    AOut.Int("dir", !attached ? 0 : (align == alLeft || align == alTop) ? 1 : -1);
    AOut.Bool("vert", ASplitter->Vertical());
    AOut.Int("size", ASplitter->ControlSize());
    AOut.Int("min", ASplitter->MinSize());
    AOut.Int("max", ASplitter->MaxControlSize());
}

const TVNKeptLines& keptExtra()
{
    static const TVNKeptLines lines(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnsplitter{z-index:5;user-select:none;touch-action:none;}.vnsplitter:hover,"
                       ".vnsplitter.vnsplitterdrag{background-color:#c0c4cc;}</style>")});
    return lines;
}

QStringList headLines(TSplitter* ASplitter)
{
    const QString n = vnFullName(ASplitter);
    return {QLatin1String("<div") + vnCommonAttrs(ASplitter, QStringLiteral("vnsplitter")) + QLatin1String(" @mousedown=\"") + n
            + QLatin1String("__drag($event)\"></div>")};
}

QStringList methodsLines(TSplitter* ASplitter)
{
    const QString n = vnFullName(ASplitter);
    const QString t = QLatin1String("me.") + n;
    // The bar follows the mouse (kept inside min..max) until the button is released; then the
    // size is posted once, and the answer places control and bar.
    return {n + QLatin1String("__drag(e) {let me = this;if (!") + QLatin1String("this.") + n + QLatin1String("__ena || !this.") + n
            + QLatin1String("__dir || e.button !== 0) {return;}e.preventDefault();let bar = e.currentTarget;let start = ") + t
            + QLatin1String("__vert ? e.clientX : e.clientY;let size = ") + t
            + QLatin1String("__size;let move = function (m) {let d = (") + t + QLatin1String("__vert ? m.clientX : m.clientY) - start;size = Math.max(")
            + t + QLatin1String("__min, Math.min(") + t + QLatin1String("__max, ") + t + QLatin1String("__size + ") + t
            + QLatin1String("__dir * d));let shift = (size - ") + t + QLatin1String("__size) * ") + t
            + QLatin1String("__dir;bar.style.transform = ") + t
            + QLatin1String("__vert ? 'translateX(' + shift + 'px)' : 'translateY(' + shift + 'px)';};"
                            "let up = function () {document.removeEventListener('mousemove', move);"
                            "document.removeEventListener('mouseup', up);bar.classList.remove('vnsplitterdrag');"
                            "bar.style.transform = '';if (size !== ")
            + t + QLatin1String("__size) {me.vnevent(null,'") + n + QLatin1String("',JSON.stringify(String(size)),'onmoved',") + vnEventHandle(ASplitter)
            + QLatin1String(");}};bar.classList.add('vnsplitterdrag');document.addEventListener('mousemove', move);"
                            "document.addEventListener('mouseup', up);},")};
}

void applyEvent(TSplitter* ASplitter, const TVNEventMessage& AMessage)
{
    if (AMessage.Event != QLatin1String("onmoved")) {
        vnCommonEvent(ASplitter, AMessage);
        return;
    }
    int size = 0;
    if (!vnReadInt(AMessage.Value, size) || !ASplitter->ResizeControl() || size < ASplitter->MinSize()
        || size > ASplitter->MaxControlSize()) {
        vnRefuseEvent(ASplitter, QStringLiteral("no size \"%1\" within %2..%3")
                                     .arg(AMessage.Value.left(40))
                                     .arg(ASplitter->MinSize())
                                     .arg(ASplitter->MaxControlSize()));
        return;
    }
    if (size != ASplitter->ControlSize() && !ASplitter->MoveTo(size))
        vnResendState(ASplitter);  // OnCanResize kept the size
}

} // namespace

VN_RENDERER_EXPORTS(TSplitter)
