/*
 * Looks up prepared objects by name: the report's search runs the page search on each page in
 * turn, and the text lookup builds on that.
 */
#include "platform/report/prepared_report.h"

namespace lumora::report {

std::vector<const PreparedObject*> PreparedPage::Find(const std::string& name) const {
    std::vector<const PreparedObject*> found;
    // The results point into Objects, so they are valid only while that vector is unchanged.
    for (const PreparedObject& o : Objects)
        if (o.Name == name) found.push_back(&o);
    return found;
}

std::vector<std::pair<int, const PreparedObject*>> PreparedReport::Find(const std::string& name) const {
    std::vector<std::pair<int, const PreparedObject*>> found;
    for (std::size_t p = 0; p < Pages.size(); ++p)
        for (const PreparedObject* o : Pages[p].Find(name)) found.emplace_back(static_cast<int>(p), o);
    return found;
}

std::vector<std::string> PreparedReport::Texts(const std::string& name) const {
    std::vector<std::string> texts;
    for (const auto& [page, object] : Find(name)) texts.push_back(object->Text());
    return texts;
}

}  // namespace lumora::report
