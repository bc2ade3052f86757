// Every row of the catalogue against its documented texts: numbers, argument
// counts, the flag word by host, description, search words, both prototypes
// and both helps. The rows stand in registration order, each one at its place
// among all documented functions.
#include "../support/CatalogueTexts.h"
#include "FunctionCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

TEST(CatalogueTexts, EveryRowMatchesItsDocumentedTexts)
{
    ASSERT_EQ(cataloguetexts::rows().size(), 39u);
    std::size_t documentedPlace = 0;
    for (const CatalogueEntry& e : functionCatalogue()) {
        SCOPED_TRACE(e.name);
        const cataloguetexts::Row* row = cataloguetexts::rowNamed(e.name);
        ASSERT_NE(row, nullptr) << "no documented function of this name";
        // Registration order is the documented order.
        const std::size_t place = static_cast<std::size_t>(row - cataloguetexts::rows().data());
        EXPECT_GE(place, documentedPlace);
        documentedPlace = place;

        EXPECT_EQ(e.functionId, row->functionId);
        EXPECT_EQ(e.minArgs, row->minArgs);
        EXPECT_EQ(e.maxArgs, row->maxArgs);
        EXPECT_EQ(catalogueFlagWord(e, true), 0xFF01u);
        EXPECT_EQ(catalogueFlagWord(e, false), row->hostGated ? 0x0001u : 0xFF01u);
        EXPECT_EQ(orEmpty(e.description), row->description);
        EXPECT_EQ(orEmpty(e.searchWords), row->searchWords);
        EXPECT_EQ(orEmpty(e.prototype.forHost(true)), row->prototype11);
        EXPECT_EQ(orEmpty(e.prototype.forHost(false)), row->prototypeOlder);
        EXPECT_EQ(orEmpty(e.help.forHost(true)), cataloguetexts::joined(row->help11, "\r"));
        EXPECT_EQ(orEmpty(e.help.forHost(false)), cataloguetexts::joined(row->helpOlder, "\r"));
    }
}

}  // namespace
