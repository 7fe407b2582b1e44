#include "vnVclsKit.h"

QString vnLinesText(const QStringList& ALines)
{
    TJson array = TJson::array();
    for (const QString& line : ALines)
        array.push_back(vnU8(line));
    return vnJsonToText(array);
}

QString vnDataText(const TVNState& AState)
{
    QStringList lines;
    lines.reserve(AState.size());
    for (const TVNStateEntry& entry : AState)
        lines << entry.Key + QLatin1Char(':') + entry.Value + QLatin1Char(',');
    return vnLinesText(lines);
}

QString vnActionText(const TVNState& AState)
{
    QStringList lines;
    lines.reserve(AState.size());
    for (const TVNStateEntry& entry : AState)
        lines << QLatin1String("this.") + entry.Key + QLatin1Char('=') + entry.Value + QLatin1Char(';');
    return vnLinesText(lines);
}

void vnAppendActionLines(const TVNState& AState, std::vector<std::string>& ALines)
{
    for (const TVNStateEntry& entry : AState) {
        std::string line = "this.";
        line += entry.Key.toStdString();
        line += '=';
        line += entry.Value.toStdString();
        line += ';';
        ALines.push_back(std::move(line));
    }
}

QString vnJsText(const QString& AText)
{
    return QLatin1Char('"') + vnScriptString(AText) + QLatin1Char('"');
}

QString vnJsBool(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString vnJsTextArray(const QStringList& AItems)
{
    QString text = QStringLiteral("[");
    for (int i = 0; i < AItems.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += vnJsText(AItems.at(i));
    }
    return text + QLatin1Char(']');
}

QString vnKey(const TComponent* AComponent, const char* ASuffix)
{
    return vnFullName(AComponent) + QLatin1String("__") + QLatin1String(ASuffix);
}

QString vnEventHandle(const TComponent* AComponent)
{
    for (const TComponent* owner = AComponent ? AComponent->Owner() : nullptr; owner; owner = owner->Owner()) {
        if (const auto* form = qobject_cast<const TCustomForm*>(owner))
            return form->Owner() ? QString::number(form->Handle()) : QStringLiteral("[!handle!]");
    }
    return QStringLiteral("[!handle!]");
}

QString vnEventCall(const TComponent* AComponent, const QString& AValueExpr, const QString& AEvent,
                    const QString& AEventArg)
{
    return vnEventCallExpr(AComponent, AValueExpr, QLatin1Char('\'') + AEvent + QLatin1Char('\''), AEventArg);
}

QString vnEventCallExpr(const TComponent* AComponent, const QString& AValueExpr, const QString& AEventExpr,
                        const QString& AEventArg)
{
    return QLatin1String("vnevent(") + AEventArg + QLatin1String(",'") + vnFullName(AComponent)
           + QLatin1String("','") + AValueExpr + QLatin1String("',") + AEventExpr + QLatin1Char(',')
           + vnEventHandle(AComponent) + QLatin1Char(')');
}

QString vnCommonAttrs(const TControl* AControl, const QString& AClass)
{
    const QString name = vnFullName(AControl);
    return QLatin1String(" id=\"") + name + QLatin1String("\" class=\"vnctl ") + AClass
           + QLatin1String("\" v-show=\"") + name + QLatin1String("__vis\" :style=\"") + name
           + QLatin1String("__sty\"") + vnHintAttr(vnHintDoc(AControl));
}

TVNState vnControlState(const TControl* AControl, const TVNStyleOptions& AOptions)
{
    return {
        {vnKey(AControl, "vis"), vnJsBool(AControl->Visible())},
        {vnKey(AControl, "ena"), vnJsBool(AControl->Enabled())},
        {vnKey(AControl, "sty"), vnJsText(vnControlStyle(AControl, AOptions))},
    };
}

QString vnBaseStyleLine()
{
    return QStringLiteral(
        "<style>.vnctl{box-sizing:border-box;margin:0;overflow:hidden;}"
        ".vnctl .el-input__inner,.vnctl .el-textarea__inner{font:inherit;color:inherit;"
        "background-color:transparent;}</style>");
}
