// The orders demo's checks of what a person types into its dialog.
#include "ordersInput.h"

#include <gtest/gtest.h>

using namespace orders;

TEST(OrdersInput, AmountsAreCheckedBeforeTheyReachTheDatabase)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        double Amount;
        // Null in the valid rows, where the loop compares the amount and does not read this field.
        const char* ErrorStart;
    };
    // The accepted rows fix the lenient side: blanks around the number, a missing digit before or
    // after the point, and zero. Exponents, hex, "nan" and "inf" are refused although common
    // number parsers take them. The upper bound is exclusive: 999999999.99 passes and 1000000000
    // does not.
    const TCase cases[] = {
        {"12.50", true, 12.5, nullptr},
        {" 7 ", true, 7, nullptr},
        {"0", true, 0, nullptr},
        {".5", true, 0.5, nullptr},
        {"3.", true, 3, nullptr},
        {"999999999.99", true, 999999999.99, nullptr},
        {"", false, 0, "Enter the amount"},
        {"   ", false, 0, "Enter the amount"},
        {"abc", false, 0, "The amount must be a number"},
        {"1e3", false, 0, "The amount must be a number"},
        {"1,000", false, 0, "The amount must be a number"},
        {"nan", false, 0, "The amount must be a number"},
        {"inf", false, 0, "The amount must be a number"},
        {"0x10", false, 0, "The amount must be a number"},
        {"12.5.1", false, 0, "The amount must be a number"},
        {"123456789012345678901", false, 0, "The amount must be a number"},  // longer than the field
        {"-1", false, 0, "The amount cannot be negative"},
        {"-0.01", false, 0, "The amount cannot be negative"},
        {"1000000000", false, 0, "The amount must be below"},
        {"1.234", false, 0, "At most two decimals"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The customer is valid and the item may be empty, so Valid() depends on the amount alone.
        const TOrderInput order = vnCheckOrder(QStringLiteral("Ann"), QString(), QString::fromUtf8(c.Text));
        EXPECT_EQ(order.Valid(), c.Valid) << order.AmountError.toStdString();
        if (c.Valid) {
            EXPECT_DOUBLE_EQ(order.Amount, c.Amount);
        } else {
            EXPECT_TRUE(order.AmountError.startsWith(QString::fromUtf8(c.ErrorStart))) << order.AmountError.toStdString();
        }
    }
}

TEST(OrdersInput, CustomerIsRequiredAndTextsAreBounded)
{
    EXPECT_FALSE(vnCheckOrder(QString(), QStringLiteral("x"), QStringLiteral("1")).CustomerError.isEmpty());
    // Blanks and tabs are trimmed before the check, so they count as no customer.
    EXPECT_FALSE(vnCheckOrder(QStringLiteral("  \t "), QString(), QStringLiteral("1")).CustomerError.isEmpty());
    const TOrderInput trimmed = vnCheckOrder(QStringLiteral("  Ann  "), QStringLiteral(" pen "), QStringLiteral("1"));
    EXPECT_TRUE(trimmed.Valid());
    EXPECT_EQ(trimmed.Customer, QStringLiteral("Ann"));
    EXPECT_EQ(trimmed.Item, QStringLiteral("pen"));
    // The limits are inclusive: kMaxCustomer characters pass and one more fails.
    EXPECT_FALSE(vnCheckOrder(QString(kMaxCustomer + 1, QLatin1Char('a')), QString(), QStringLiteral("1")).Valid());
    EXPECT_TRUE(vnCheckOrder(QString(kMaxCustomer, QLatin1Char('a')), QString(), QStringLiteral("1")).Valid());
    EXPECT_FALSE(vnCheckOrder(QStringLiteral("Ann"), QString(kMaxItem + 1, QLatin1Char('b')), QStringLiteral("1")).Valid());
}

TEST(OrdersInput, SearchPatternsMatchTheTextLiterally)
{
    EXPECT_EQ(vnSearchPattern(QStringLiteral("Ann")), QStringLiteral("%ann%"));
    // "!" is the escape character, so "%" becomes "!%", "_" becomes "!_" and "!" itself becomes
    // "!!". The outer "%" signs stay unescaped and match any text around the search.
    EXPECT_EQ(vnSearchPattern(QStringLiteral("50%_off!")), QStringLiteral("%50!%!_off!!%"));
    // The text is cut to kMaxSearch; the two extra characters are the outer "%" signs.
    EXPECT_EQ(vnSearchPattern(QString(500, QLatin1Char('x'))).size(), kMaxSearch + 2);
}
