// Texts put into XML written by hand: an attribute value with its markup characters and line
// breaks as references, so a reader gets the value back exactly.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

std::string XmlAttributeText(std::string_view value);

}  // namespace lumora
