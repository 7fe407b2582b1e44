/*
 * Turns typed text into a checked order, formats an amount for display and builds an escaped
 * search pattern. The check never stops at the first problem: customer, item and amount each get
 * their own error text, so one call reports them all. Amounts are read and written in the C
 * locale, so the dot stays the decimal sign whatever the user's settings.
 */
#include "ordersInput.h"

#include <QLocale>
#include <QRegularExpression>

namespace orders {

TOrderInput vnCheckOrder(const QString& ACustomer, const QString& AItem, const QString& AAmount)
{
    TOrderInput order;
    order.Customer = ACustomer.trimmed();
    order.Item = AItem.trimmed();
    if (order.Customer.isEmpty())
        order.CustomerError = QStringLiteral("Enter the customer.");
    else if (order.Customer.size() > kMaxCustomer)
        order.CustomerError = QStringLiteral("At most %1 characters.").arg(kMaxCustomer);
    if (order.Item.size() > kMaxItem)
        order.ItemError = QStringLiteral("At most %1 characters.").arg(kMaxItem);

    // Plain decimal notation only: no exponent, no group separators, no "nan" or "inf".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.(\\d*))?|\\.(\\d+))$"));
    const QString amount = AAmount.trimmed();
    // Text over kMaxAmountText is not matched at all and so ends up with the "must be a number"
    // message.
    const QRegularExpressionMatch match = amount.size() <= kMaxAmountText ? decimal.match(amount) : QRegularExpressionMatch();
    const double value = match.hasMatch() ? QLocale::c().toDouble(amount) : 0;
    // Group 3 holds the decimals after leading digits, group 4 those of a number starting with a
    // dot: "12.50" gives 2, ".125" gives 3 and is refused.
    const qsizetype decimals = match.hasMatch() ? qMax(match.capturedLength(3), match.capturedLength(4)) : 0;
    if (amount.isEmpty())
        order.AmountError = QStringLiteral("Enter the amount.");
    else if (!match.hasMatch())
        order.AmountError = QStringLiteral("The amount must be a number, like 12.50.");
    else if (value < 0)
        order.AmountError = QStringLiteral("The amount cannot be negative.");
    else if (value >= kMaxAmount)
        order.AmountError = QStringLiteral("The amount must be below 1000000000.");
    else if (decimals > 2)
        order.AmountError = QStringLiteral("At most two decimals.");
    else
        order.Amount = value;
    return order;
}

QString vnAmountText(double AAmount)
{
    return QLocale::c().toString(AAmount, 'f', 2);
}

QString vnSearchPattern(const QString& ASearch)
{
    QString pattern = QStringLiteral("%");
    // The cut comes before the escaping, so it cannot part a '!' from its character: "50%_A"
    // becomes "%50!%!_a%".
    for (const QChar c : ASearch.left(kMaxSearch).toLower()) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

} // namespace orders
