// What a person types into the order dialog, checked before anything reaches the database.
#pragma once

#include <QString>

namespace orders {

constexpr int kMaxCustomer = 100;
constexpr int kMaxItem = 100;
constexpr int kMaxAmountText = 20;
constexpr int kMaxSearch = 100;
constexpr double kMaxAmount = 1e9;

// An order as the dialog holds it, and what is wrong with it (empty texts: nothing).
struct TOrderInput
{
    QString Customer;
    QString Item;
    double Amount = 0;
    QString CustomerError;
    QString ItemError;
    QString AmountError;
    bool Valid() const { return CustomerError.isEmpty() && ItemError.isEmpty() && AmountError.isEmpty(); }
};

// Trims the texts and checks them: a customer is required, the item may be empty, the amount is
// a number (a dot for decimals, at most two of them), not negative and below a billion.
TOrderInput vnCheckOrder(const QString& ACustomer, const QString& AItem, const QString& AAmount);

// The amount as the list and the dialog show it: two decimals.
QString vnAmountText(double AAmount);

// A LIKE pattern that finds ASearch anywhere, lower case, with '!' escaping '%', '_' and '!'.
QString vnSearchPattern(const QString& ASearch);

} // namespace orders
