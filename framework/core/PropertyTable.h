#pragma once
// The attributes of a control type, declared once. Each row names an XML attribute, the editor
// group and entry that show it, and how to read, write, show and set it; Control::LoadFromXml,
// Control::SaveToXml, GetEditorProperties and SetEditorProperty walk the table of the control's
// class, and the property mix-ins walk their own for their load, save and editor operations.
//
// Every class keeps one static table, built on first use: a copy of its base class's table, then
// the rows of the property mix-ins it derives from and its own rows, in the order they are
// written to XML:
//
//   const PropertyTable<Control>& Slider::Properties() {
//       static const PropertyTable<Control> table =
//           PropertyTable<Control>(Control::Properties())
//               .Rows<Slider>({ValueRow<Slider, float>(u"minValue", u"Progress properties",
//                                                     u"Min value", &Slider::GetMin, &Slider::SetMin)})
//               .Part<Slider>(TextProperty::Properties())
//               .EditorGroups({u"Progress properties", TextProperty::kGroup});
//       return table;
//   }
//
// Reading: rows are read in table order (a row may ask to be read in a later phase), each from
// the whole element, and the load is true only when every row succeeds. A value row reads its
// attribute only when it is present. Writing: a value row writes its attribute when the value
// differs from the default instance's (or always, for "size" and "pos"), and a condition added
// by a derived class (SaveOnlyIf) can hold it back. Rows that need more (attributes used only
// together, child elements, work after the other attributes) carry their own load and save
// functions.
//
// Editor: the groups are listed in the table's group order (a class names its own groups and
// those of its mix-ins first, the base's follow); within a group the entries follow the table
// order, or their rank when one is given. Every listed group is shown, also an empty one. Values are the XML
// texts of their types (pairs as "x,y", colours as "r,g,b,a", bools as "true" or "false").
//
// Threads: the main thread only (tables are built on first use).
#include "engine/core/Types.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/EditorProperties.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace HLF {

using PropertyEntries = std::vector<std::pair<LLF::WString, LLF::WString>>;

template <typename S> struct PropertyRow {
    // The attribute; empty for rows the editor alone uses and for rows that read several.
    LLF::WString xmlName;
    // The editor group and entry; an empty label keeps the row out of the editor.
    LLF::WString group;
    LLF::WString label;
    // Entries of a group are ordered by rank, then by table order.
    int editorRank = 0;
    // Rows are read by phase, then by table order.
    int loadPhase = 0;
    // Written whatever the default instance holds.
    bool saveAlways = false;
    // Reads the row from the element (the attribute may be absent); false when the load fails.
    std::function<bool(S&, LLF::XmlElement&)> load;
    // Writes the row; `def` is the default instance, or null when the row is written always.
    std::function<void(const S&, const S* def, LLF::XmlElement&)> save;
    // Another condition for writing (set by derived classes).
    std::function<bool(const S&)> saveIf;
    // The editor's text of the value, and the setter of a text.
    std::function<LLF::WString(const S&)> show;
    std::function<bool(S&, const LLF::WString&)> set;
    // A row with entries of its own (say one per bound sound) lists them instead of one label.
    std::function<PropertyEntries(const S&)> entries;
    std::function<bool(S&, const LLF::WString& entry, const LLF::WString& value)> setEntry;
};

// How a value type is read from an attribute and shown in the editor.
template <typename T> struct PropertyValue;
template <> struct PropertyValue<bool> {
    static bool Read(const LLF::XmlAttribute& a) { return a.GetBool(); }
    static bool Parse(const LLF::WString& t) { return LLF::ToBool(t); }
    static LLF::WString Text(bool v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<int> {
    static int Read(const LLF::XmlAttribute& a) { return a.GetInt(); }
    static int Parse(const LLF::WString& t) { return LLF::ToInt(t); }
    static LLF::WString Text(int v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<float> {
    static float Read(const LLF::XmlAttribute& a) { return a.GetFloat(); }
    static float Parse(const LLF::WString& t) { return LLF::ToFloat(t); }
    static LLF::WString Text(float v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<LLF::Point> {
    static LLF::Point Read(const LLF::XmlAttribute& a) { return a.GetPoint(); }
    static LLF::Point Parse(const LLF::WString& t) { return LLF::ToPoint(t); }
    static LLF::WString Text(LLF::Point v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<LLF::PointF> {
    static LLF::PointF Read(const LLF::XmlAttribute& a) { return a.GetPointF(); }
    static LLF::PointF Parse(const LLF::WString& t) { return LLF::ToPointF(t); }
    static LLF::WString Text(LLF::PointF v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<LLF::Color> {
    static LLF::Color Read(const LLF::XmlAttribute& a) { return a.GetColor(); }
    static LLF::Color Parse(const LLF::WString& t) { return LLF::ToColor(t); }
    static LLF::WString Text(LLF::Color v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<LLF::Rect> {
    static LLF::Rect Read(const LLF::XmlAttribute& a) { return a.GetRect(); }
    static LLF::Rect Parse(const LLF::WString& t) { return LLF::ToRect(t); }
    static LLF::WString Text(const LLF::Rect& v) { return LLF::ToString(v); }
};
template <> struct PropertyValue<LLF::WString> {
    static LLF::WString Read(const LLF::XmlAttribute& a) { return LLF::WString(a.GetValue()); }
    static LLF::WString Parse(const LLF::WString& t) { return t; }
    static LLF::WString Text(const LLF::WString& v) { return v; }
};

namespace detail {
// Calls a setter; one returning void counts as success.
template <typename Set, typename S, typename T> bool ApplySetter(const Set& set, S& subject, T&& value) {
    if constexpr (std::is_same_v<std::invoke_result_t<const Set&, S&, T&&>, void>) {
        std::invoke(set, subject, std::forward<T>(value));
        return true;
    } else {
        return bool(std::invoke(set, subject, std::forward<T>(value)));
    }
}
} // namespace detail

// A row for one value of type T: `get` (a const member function or a callable on const S&) gives
// the value, `set` (a member function or a callable on S& and T) takes it and may return false for
// a value it refuses. An empty xmlName makes an editor-only row, an empty label an XML-only row.
template <typename S, typename T, typename Get, typename Set>
PropertyRow<S> ValueRow(const LLF::WString& xmlName, const LLF::WString& group, const LLF::WString& label,
                        Get get, Set set) {
    PropertyRow<S> row;
    row.xmlName = xmlName;
    row.group = group;
    row.label = label;
    if (!xmlName.empty()) {
        row.load = [xmlName, set](S& s, LLF::XmlElement& e) {
            const LLF::XmlAttribute* a = e.FindAttribute(xmlName);
            return !a || detail::ApplySetter(set, s, PropertyValue<T>::Read(*a));
        };
        row.save = [xmlName, get](const S& s, const S* def, LLF::XmlElement& e) {
            const T value = std::invoke(get, s);
            if (!def || !(value == T(std::invoke(get, *def))))
                e.AddAttribute(xmlName, value);
        };
    }
    if (!label.empty()) {
        row.show = [get](const S& s) { return PropertyValue<T>::Text(std::invoke(get, s)); };
        row.set = [set](S& s, const LLF::WString& text) {
            return detail::ApplySetter(set, s, PropertyValue<T>::Parse(text));
        };
    }
    return row;
}

// The row with another editor rank, load phase, or written always.
template <typename S> PropertyRow<S> Ranked(PropertyRow<S> row, int rank) {
    row.editorRank = rank;
    return row;
}
template <typename S> PropertyRow<S> SavedAlways(PropertyRow<S> row) {
    row.saveAlways = true;
    return row;
}

template <typename S> class PropertyTable {
public:
    using Row = PropertyRow<S>;

    PropertyTable() = default;
    explicit PropertyTable(std::vector<Row> rows, std::initializer_list<LLF::WString> groups = {})
        : rows_(std::move(rows)), groups_(groups) {}

    // Appends rows written for a derived class D (the table's subject is a D).
    template <typename D> PropertyTable& Rows(std::vector<PropertyRow<D>> rows) {
        return Part<D, D>(PropertyTable<D>(std::move(rows)));
    }
    // Appends the rows of a part of the subject: a base class P of D (a property mix-in), or,
    // with `access`, an object D holds. `after` runs on the subject after each load or editor
    // set of these rows. `loadPhase` moves the rows to a later reading phase.
    template <typename D, typename P>
    PropertyTable& Part(const PropertyTable<P>& part, std::type_identity_t<P& (*)(D&)> access = nullptr,
                        void (*after)(D&) = nullptr, int loadPhase = 0) {
        auto get = [access](S& s) -> P& {
            D& d = static_cast<D&>(s);
            if constexpr (std::is_base_of_v<P, D>)
                return access ? access(d) : static_cast<P&>(d);
            else
                return access(d);
        };
        auto cget = [get](const S& s) -> const P& { return get(const_cast<S&>(s)); };
        for (const PropertyRow<P>& r : part.GetRows()) {
            Row row;
            row.xmlName = r.xmlName;
            row.group = r.group;
            row.label = r.label;
            row.editorRank = r.editorRank;
            row.loadPhase = std::max(r.loadPhase, loadPhase);
            row.saveAlways = r.saveAlways;
            if (r.load)
                row.load = [f = r.load, get, after](S& s, LLF::XmlElement& e) {
                    const bool ok = f(get(s), e);
                    if (after)
                        after(static_cast<D&>(s));
                    return ok;
                };
            if (r.save)
                row.save = [f = r.save, cget](const S& s, const S* def, LLF::XmlElement& e) {
                    f(cget(s), def ? &cget(*def) : nullptr, e);
                };
            if (r.saveIf)
                row.saveIf = [f = r.saveIf, cget](const S& s) { return f(cget(s)); };
            if (r.show)
                row.show = [f = r.show, cget](const S& s) { return f(cget(s)); };
            if (r.set)
                row.set = [f = r.set, get, after](S& s, const LLF::WString& text) {
                    const bool ok = f(get(s), text);
                    if (after)
                        after(static_cast<D&>(s));
                    return ok;
                };
            if (r.entries)
                row.entries = [f = r.entries, cget](const S& s) { return f(cget(s)); };
            if (r.setEntry)
                row.setEntry = [f = r.setEntry, get, after](S& s, const LLF::WString& n,
                                                            const LLF::WString& v) {
                    const bool ok = f(get(s), n, v);
                    if (after)
                        after(static_cast<D&>(s));
                    return ok;
                };
            rows_.push_back(std::move(row));
        }
        for (const LLF::WString& g : part.GetGroups())
            AddGroup(g);
        return *this;
    }
    // Names the class's own editor groups, shown before those already listed (the base's).
    PropertyTable& EditorGroups(std::initializer_list<LLF::WString> groups) {
        std::vector<LLF::WString> order(groups);
        for (const LLF::WString& g : groups_)
            if (std::find(order.begin(), order.end(), g) == order.end())
                order.push_back(g);
        groups_ = std::move(order);
        return *this;
    }
    // Adds a condition, on the derived class D, for writing the attribute `xmlName`.
    template <typename D>
    PropertyTable& SaveOnlyIf(const LLF::WString& xmlName, std::function<bool(const D&)> pred) {
        for (Row& row : rows_) {
            if (row.xmlName != xmlName)
                continue;
            row.saveIf = [before = row.saveIf, pred](const S& s) {
                return (!before || before(s)) && pred(static_cast<const D&>(s));
            };
        }
        return *this;
    }

    // Marks the attribute `xmlName` as following other state of the derived class: it is still
    // read, but neither written nor shown in the editor.
    PropertyTable& Derived(const LLF::WString& xmlName) {
        for (Row& row : rows_) {
            if (row.xmlName != xmlName)
                continue;
            row.save = nullptr;
            row.show = nullptr;
            row.set = nullptr;
        }
        return *this;
    }

    // Reads every row from the element; false when any row fails (the others are still read).
    bool Load(S& subject, LLF::XmlElement& element) const {
        bool ok = true;
        int lastPhase = 0;
        for (const Row& row : rows_)
            lastPhase = std::max(lastPhase, row.loadPhase);
        for (int phase = 0; phase <= lastPhase; ++phase)
            for (const Row& row : rows_)
                if (row.load && row.loadPhase == phase)
                    ok = row.load(subject, element) && ok;
        return ok;
    }
    // Writes every row, comparing with the default instance `def`.
    void Save(const S& subject, const S& def, LLF::XmlElement& element) const {
        for (const Row& row : rows_)
            if (row.save && (!row.saveIf || row.saveIf(subject)))
                row.save(subject, row.saveAlways ? nullptr : &def, element);
    }
    // The editor groups in group order, each with its entries (a listed group may be empty).
    EditorProperties Show(const S& subject) const {
        EditorProperties out;
        for (const LLF::WString& title : AllGroups()) {
            EditorPropertyGroup group{title, {}};
            std::vector<const Row*> rows;
            for (const Row& row : rows_)
                if (row.group == title && ((row.show && !row.label.empty()) || row.entries))
                    rows.push_back(&row);
            std::stable_sort(rows.begin(), rows.end(),
                             [](const Row* a, const Row* b) { return a->editorRank < b->editorRank; });
            for (const Row* row : rows) {
                if (row->entries) {
                    for (auto& entry : row->entries(subject))
                        group.properties.push_back(std::move(entry));
                } else {
                    group.properties.emplace_back(row->label, row->show(subject));
                }
            }
            out.push_back(std::move(group));
        }
        return out;
    }
    // Sets the entry of the group from its editor text; false when no row takes it or the setter
    // refuses the value.
    bool Set(S& subject, const LLF::WString& group, const LLF::WString& entry,
             const LLF::WString& value) const {
        for (const Row& row : rows_) {
            if (row.group != group)
                continue;
            if (row.set && row.label == entry)
                return row.set(subject, value);
            if (row.setEntry && row.entries) {
                const PropertyEntries listed = row.entries(subject);
                const bool has = std::any_of(listed.begin(), listed.end(),
                                             [&](const auto& e) { return e.first == entry; });
                if (has)
                    return row.setEntry(subject, entry, value);
            }
        }
        return false;
    }

    const std::vector<Row>& GetRows() const { return rows_; }
    const std::vector<LLF::WString>& GetGroups() const { return groups_; }

private:
    void AddGroup(const LLF::WString& g) {
        if (!g.empty() && std::find(groups_.begin(), groups_.end(), g) == groups_.end())
            groups_.push_back(g);
    }
    // The listed groups, then any group a row names that is not listed.
    std::vector<LLF::WString> AllGroups() const {
        std::vector<LLF::WString> all = groups_;
        for (const Row& row : rows_)
            if (!row.group.empty() && !row.label.empty() &&
                std::find(all.begin(), all.end(), row.group) == all.end())
                all.push_back(row.group);
        return all;
    }

    std::vector<Row> rows_;
    std::vector<LLF::WString> groups_;
};

} // namespace HLF
