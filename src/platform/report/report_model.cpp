/*
 * Implements the behaviour behind the report tree: pages own bands, and pages and bands own their
 * objects. Builder calls append to these lists and return references, while name lookups answer
 * from an index filled on demand. Cross-tab cells refer to rows and columns by index, and a
 * dataset is just a row counter whose handlers run on each move.
 */
#include "platform/report/report_model.h"

#include <algorithm>

namespace lumora::report {

// A drawing takes precedence over a raster, and a picture without either measures 0.
double Picture::ContentWidth() const {
    if (Vector) return Vector->Width;
    if (Raster) return Raster->Width;
    return 0.0;
}

double Picture::ContentHeight() const {
    if (Vector) return Vector->Height;
    if (Raster) return Raster->Height;
    return 0.0;
}

void CrossTab::Clear() {
    Rows.clear();
    Columns.clear();
    Cells.clear();
}

// Keys are only ever appended, so indices already stored in Cells stay right until Clear. Adding
// row "B" and then row "A" gives them indices 0 and 1, unsorted.
void CrossTab::AddValue(const std::string& row, const std::string& column, const std::string& text) {
    auto indexOf = [](std::vector<std::string>& keys, const std::string& key) {
        const auto it = std::find(keys.begin(), keys.end(), key);
        if (it != keys.end()) return static_cast<std::size_t>(it - keys.begin());
        keys.push_back(key);
        return keys.size() - 1;
    };
    const std::size_t r = indexOf(Rows, row);
    const std::size_t c = indexOf(Columns, column);
    // A cell shows the one value it was given; a later value for the same cell replaces it.
    Cells[{r, c}] = text;
}

const std::string* CrossTab::Value(std::size_t row, std::size_t column) const {
    const auto it = Cells.find({row, column});
    return it == Cells.end() ? nullptr : &it->second;
}

// RecNo is reset before the handler runs, so OnFirst sees row 0. It also runs for a dataset with
// no rows.
void UserDataSet::First() {
    RecNo = 0;
    if (OnFirst) OnFirst();
}

// With a count of 3, the third call leaves RecNo at 3, where Eof is true, and OnNext still runs.
void UserDataSet::Next() {
    ++RecNo;
    if (OnNext) OnNext();
}

Band::Band(BandKind kind, std::string name, double height) : Type(kind) {
    Name = std::move(name);
    Height = height;
}

// The width is taken from the paper and margins at this moment, so set those first. The returned
// reference survives later additions, because the list holds pointers.
Band& Page::AddBand(BandKind kind, std::string name, double height, UserDataSet* dataSet) {
    auto band = std::make_unique<Band>(kind, std::move(name), height);
    band->DataSet = dataSet;
    band->Parent = this;
    band->Width = PrintableWidth();
    Bands.push_back(std::move(band));
    return *Bands.back();
}

Page& Report::AddPage(std::string name) {
    Pages.push_back(std::make_unique<Page>(std::move(name)));
    return *Pages.back();
}

// DataSet and the index hold plain pointers into the lists, so they are reset along with them.
void Report::Clear() {
    Pages.clear();
    DataSets.clear();
    DataSet = nullptr;
    index_.clear();
    indexedCount_ = 0;
}

UserDataSet& Report::AddDataSet(std::string name, int count) {
    DataSets.push_back(std::make_unique<UserDataSet>(std::move(name), count));
    return *DataSets.back();
}

std::size_t Report::ComponentCount() const {
    std::size_t n = 0;
    for (const auto& page : Pages) {
        n += 1 + page->Objects.size();
        for (const auto& band : page->Bands) n += 1 + band->Objects.size();
    }
    return n;
}

// The index is refilled when the component count differs from the one it was built for. A page
// with two bands of three objects each counts 1 + 2 * (1 + 3) = 9. For a repeated name emplace
// keeps the first entry, the page's own objects coming before its bands.
Component* Report::Find(const std::string& name) const {
    const std::size_t count = ComponentCount();
    if (count != indexedCount_) {
        index_.clear();
        for (const auto& page : Pages) {
            index_.emplace(page->Name, page.get());
            for (const auto& object : page->Objects) index_.emplace(object->Name, object.get());
            for (const auto& band : page->Bands) {
                index_.emplace(band->Name, band.get());
                for (const auto& object : band->Objects) index_.emplace(object->Name, object.get());
            }
        }
        indexedCount_ = count;
    }
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

Page* Report::FindPage(const std::string& name) const {
    for (const auto& page : Pages)
        if (page->Name == name) return page.get();
    return nullptr;
}

UserDataSet* Report::FindDataSet(const std::string& name) const {
    for (const auto& set : DataSets)
        if (set->Name == name) return set.get();
    return nullptr;
}

}  // namespace lumora::report
