// A rate of an amount rounded up, exactly: the digits decide, not their binary form, and an amount
// or rate beyond what 128 bits hold gives the largest amount rather than a wrapped one.

#include "WrittenAmount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TWrittenAmount Amount(const std::string& text) {
    return TWrittenAmount::Parse(text).value();
}

} // namespace

TEST(WrittenAmount, ARateOfAnAmountIsRoundedUpOnItsDigits) {
    struct Case {
        const char* amount;
        const char* rate;
        int decimals;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"100.005", "16", 2, "16.01"},      // 16.0008
        {"100.005", "16", 6, "16.000800"},  // exactly on the sixth decimal: not pushed up
        {"100.00", "16", 2, "16.00"},       // exactly on the cent
        {"1310.815", "16", 2, "209.74"},    // 209.7304
        {"99.845", "16", 2, "15.98"},       // 15.9752
        {"30.005", "3.3333", 2, "1.01"},    // 1.000156...
        {"0.0000005", "16", 6, "0.000001"}, // a hair of the sixth decimal is a whole one up
        {"12.345", "0", 2, "0.00"},         // rate 0
        {"-10.005", "16", 2, "-1.60"},      // up is toward the larger amount
        {"8620689655.165", "16", 2, "1379310344.83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.rate + " %");
        const TWrittenAmount bound = Amount(c.amount).PercentRoundedUp(Amount(c.rate)).RoundedUp(c.decimals);
        EXPECT_EQ(bound.Text(c.decimals), c.expected);
    }
}

TEST(WrittenAmount, AProductBeyondWhatAnAmountHoldsIsTheLargest) {
    const TWrittenAmount huge = Amount("99999999999999999999.999999");
    const TWrittenAmount rate = Amount("99999999999999999999");
    const TWrittenAmount most = huge.PercentRoundedUp(rate);
    EXPECT_TRUE(huge < most);
    EXPECT_TRUE(most.RoundedUp(2) == most);
    EXPECT_TRUE(Amount("-5").PercentRoundedUp(rate).PercentRoundedUp(rate) < Amount("-99999999999999999999"));
    EXPECT_TRUE(huge < huge.Times(1000000000));
    EXPECT_EQ(TWrittenAmount::Unit(2).Times(5).Text(2), "0.05");
    EXPECT_EQ(TWrittenAmount::HalfUnit(6).Text(), "0.0000005");
}

// The base a tax stands on at its rate, down or up at the last decimal an amount holds: the digits
// decide, and a base beyond what 128 bits hold is the largest amount.
TEST(WrittenAmount, TheBaseOfARateIsCountedOnItsDigits) {
    struct Case {
        const char* amount;
        const char* rate;
        bool up;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"16.00", "16", false, "100.000000000000"}, {"8.01", "16", false, "50.062500000000"},
        {"8.00", "11", false, "72.727272727272"},   {"8.00", "11", true, "72.727272727273"},
        {"0.01", "3.3333", true, "0.300003000031"}, {"0.01", "8", true, "0.125000000000"},
        {"-8.00", "11", true, "-72.727272727273"},  {"0", "16", true, "0.000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.rate + " %");
        EXPECT_EQ(Amount(c.amount).PercentBase(Amount(c.rate), c.up).Text(12), c.expected);
    }
    const TWrittenAmount huge = Amount("99999999999999999999.999999");
    EXPECT_TRUE(huge < huge.PercentBase(Amount("0.000001")));
    EXPECT_TRUE(huge < Amount("1").PercentBase(Amount("0")));
}
