#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace kelm::test
{
/** Depth first, parents before their children: the first component of the type that matches. */
template <typename Type>
Type* findIn (juce::Component& parent, const std::function<bool (Type&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;
        if (auto* found = findIn<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

template <typename Type>
Type& the (juce::Component& parent, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
{
    if (auto* found = findIn<Type> (parent, matches))
        return *found;
    throw std::runtime_error (std::string ("no such component: ") + typeid (Type).name());
}

/** The direct children of the type, in their order. */
template <typename Type>
std::vector<Type*> childrenOf (juce::Component& parent)
{
    std::vector<Type*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            found.push_back (typed);
    return found;
}
} // namespace kelm::test
