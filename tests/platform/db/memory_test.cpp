// The memory data set: variant fields, a sized text field, rows that go with Close.

#include "Db.h"
#include "TMemoryData.h"

#include <gtest/gtest.h>

namespace {

TMemoryData* Detail() {
    auto* d = new TMemoryData("ODBC_DETALLE");
    for (const char* name : {"ID", "CANTIDAD", "PRECIO", "DESCRIP"})
        d->FieldDefs.Add(name, ftVariant);
    d->FieldDefs.Add("UNIDAD", ftString, 20);
    return d;
}

TEST(MemoryDataTest, RowsKeepTheirValuesAndOrderUntilClosed) {
    std::unique_ptr<TMemoryData> d(Detail());
    d->Open();
    EXPECT_TRUE(d->IsEmpty());
    d->Append();
    d->FieldByName("ID").SetAsString("ART1");
    d->FieldByName("cantidad").SetAsString("2");
    d->FieldByName("PRECIO").SetAsFloat(22.4);
    d->FieldByName("DESCRIP").SetAsString("");
    d->FieldByName("UNIDAD").SetAsString("PZA");
    d->Post();
    d->Append();
    d->FieldByName("ID").SetAsInteger(7);
    d->Post();
    // A field the data set lacks raises, and so does a text longer than its field.
    d->Append();
    EXPECT_THROW(d->FieldByName("IMPUESTO").SetAsString("x"), EDatabaseError);
    EXPECT_THROW(d->FieldByName("UNIDAD").SetAsString(std::string(21, 'x')), EDatabaseError);
    d->Cancel();

    d->First();
    EXPECT_EQ(d->RecordCount(), 2);
    EXPECT_EQ(d->FieldByName("ID").AsString(), "ART1");
    EXPECT_EQ(d->FieldByName("CANTIDAD").AsString(), "2"); // the text as given
    EXPECT_EQ(d->FieldByName("PRECIO").AsString(), "22.4");
    EXPECT_DOUBLE_EQ(d->FieldByName("CANTIDAD").AsFloat(), 2);
    EXPECT_FALSE(d->FieldByName("DESCRIP").IsNull()); // an empty text is a value of a variant
    d->Next();
    EXPECT_EQ(d->FieldByName("ID").AsString(), "7");
    EXPECT_TRUE(d->FieldByName("UNIDAD").IsNull());
    EXPECT_TRUE(d->Locate("ID", DbValue("ART1")));
    d->Edit();
    d->FieldByName("CANTIDAD").SetAsString("3");
    d->Post();
    d->Refresh();
    EXPECT_EQ(d->FieldByName("CANTIDAD").AsString(), "3");
    // A variant compares by its text, as a variant does: the text "3" is the number 3.
    d->First();
    EXPECT_TRUE(d->Locate("CANTIDAD", DbValue(3)));
    EXPECT_EQ(d->FieldByName("ID").AsString(), "ART1");

    d->EmptyTable();
    EXPECT_TRUE(d->Active());
    EXPECT_TRUE(d->IsEmpty());

    d->Append();
    d->FieldByName("ID").SetAsString("X");
    d->Post();
    d->Close();
    d->Open();
    EXPECT_TRUE(d->IsEmpty());
}

TEST(MemoryDataTest, NeedsFieldsAndAnOpenSetToWrite) {
    TMemoryData none("vacio");
    EXPECT_THROW(none.Open(), EDatabaseError);
    std::unique_ptr<TMemoryData> d(Detail());
    EXPECT_THROW(d->Append(), EDatabaseError);
    d->EmptyTable(); // closed: nothing to do
}

} // namespace
