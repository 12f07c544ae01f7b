/*
 * Tests two shared helpers. FieldsTooShort compares each text's length in characters, not bytes,
 * against a minimum and returns the keys of the short texts in the order the rules were given.
 * FillProgramPictures fills an image list with kPictureLast + 1 pictures, of which only the listed
 * marks contain a non-white pixel.
 */
#include "Graphics.h"
#include "ImgList.h"
#include "MinimumLengths.h"
#include "ProgramPictures.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

namespace {

enum class Box { Name, Zip, Country };

// One row of the length cases: the texts for the three boxes and the keys expected back, in rule
// order.
struct LengthCase {
    const char* what;
    std::string name, zip, country;
    std::vector<Box> tooShort;
};

TEST(FieldsTooShortTest, ComparesCharactersAndKeepsTheOrderOfTheRules) {
    const LengthCase cases[] = {
        {"all long enough", "ANA", "01000", "MEX", {}},
        {"exactly the minimum passes", "ANA", "01000", "MX", {}},
        {"one short box", "ANA", "0100", "MEX", {Box::Zip}},
        {"several, in rule order", "", "1", "M", {Box::Name, Box::Zip, Box::Country}},
        // Three characters but six bytes: counted as three.
        {"accented letters count once", "ÑÁÉ", "01000", "MÉ", {}},
        {"two accented letters are still short", "ÑÁ", "01000", "MX", {Box::Name}},
    };
    for (const LengthCase& c : cases) {
        // The minimums are 3 for the name, 5 for the postcode and 2 for the country. The result
        // must list the short boxes in this order.
        const std::vector<Box> got = FieldsTooShort<Box>({
            {Box::Name, &c.name, 3},
            {Box::Zip, &c.zip, 5},
            {Box::Country, &c.country, 2},
        });
        EXPECT_EQ(got, c.tooShort) << c.what;
    }
}

TEST(ProgramPictures, TheGridsMarksHaveTheirPlacesAndTheRestAreBlank) {
    TImageList list(nullptr);
    FillProgramPictures(list);
    ASSERT_EQ(list.Count(), kPictureLast + 1);
    // True as soon as any pixel of the picture at that index is not white.
    auto inked = [&](int index) {
        TBitmap picture;
        EXPECT_TRUE(list.GetBitmap(index, picture));
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (VclTesting::Pixel(picture, x, y) != clWhite)
                    return true;
        return false;
    };
    for (int index = 0; index < list.Count(); ++index) {
        SCOPED_TRACE(index);
        // The only indexes expected to carry a mark; every other picture must be blank.
        const bool mark = index == kPictureCancel || index == kPictureEdit || index == kPictureCancelled ||
                          index == kPictureStatus || index == kPictureDeleteRow || index == kPictureDelete ||
                          index == kPictureCopy || index == kPicturePrint || index == kPictureExport ||
                          index == kPictureCreditNote || index == kPicturePayment;
        EXPECT_EQ(inked(index), mark);
    }
}

} // namespace
