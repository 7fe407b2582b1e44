#include "vnSnapshotState.h"

#include "vnEncode.h"
#include "vnSnapshotMembers.h"

#include "vnForms.h"
#include "vnGrids.h"

#include <QMetaProperty>

#include <algorithm>
#include <string_view>

namespace {

// Process state of the engine, not the user's: the page's facts and the busy and resend marks.
bool engineOwned(std::string_view AName)
{
    return AName == "Name" || AName == "Hint" || AName == "TipMode" || AName == "ParentCustomHint";
}

bool isPasswordEdit(const QObject* AObject)
{
    const QVariant mask = AObject->property("PasswordChar");
    return mask.isValid() && !mask.toChar().isNull();
}

// Grids beyond this many cells keep their cells out of the snapshot (the rest still goes in).
constexpr qint64 kMaxGridCells = 100000;

TJson valueOf(const QVariant& AValue, const QMetaProperty& AProperty)
{
    if (AProperty.isEnumType())
        return AValue.toInt();
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return AValue.toLongLong();
    case QMetaType::Double:
        return AValue.toDouble();
    case QMetaType::QString:
        return vnU8(AValue.toString());
    case QMetaType::QStringList: {
        TJson list = TJson::array();
        for (const QString& item : AValue.toStringList())
            list.push_back(vnU8(item));
        return list;
    }
    default:
        return TJson();  // a type a snapshot does not keep
    }
}

// An empty object with room for `ACount` members. The members of an ordered object sit in one
// vector whose keys are const: growing it copies every member written so far, nested objects
// and all, where a move would do.
TJson objectFor(qsizetype ACount)
{
    TJson object = TJson::object();
    object.get_ref<TJson::object_t&>().reserve(size_t(std::max<qsizetype>(ACount, 0)));
    return object;
}

TJson propertiesOf(QObject* AObject)
{
    const QMetaObject* meta = AObject->metaObject();
    TJson props = objectFor(meta->propertyCount() - QObject::staticMetaObject.propertyCount() + 1);
    const bool password = isPasswordEdit(AObject);
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const std::string_view name = property.name();
        if (!property.isWritable() || !property.isStored() || engineOwned(name))
            continue;
        if (password && (name == "Text" || name == "Caption"))
            continue;
        TJson value = valueOf(property.read(AObject), property);
        if (!value.is_null())
            props[std::string(name)] = std::move(value);
    }
    if (auto* grid = qobject_cast<TStringGrid*>(AObject);
        grid && qint64(grid->ColCount()) * grid->RowCount() <= kMaxGridCells) {
        TJson rows = TJson::array();
        for (int r = 0; r < grid->RowCount(); ++r) {
            TJson row = TJson::array();
            for (int c = 0; c < grid->ColCount(); ++c)
                row.push_back(vnU8(grid->Cells(c, r)));
            rows.push_back(std::move(row));
        }
        props["@cells"] = std::move(rows);
    }
    return props;
}

QVariant variantOf(const TJson& AValue)
{
    if (AValue.is_boolean())
        return AValue.get<bool>();
    if (AValue.is_number_integer() || AValue.is_number_unsigned())
        return QVariant::fromValue(AValue.get<qint64>());
    if (AValue.is_number())
        return AValue.get<double>();
    if (AValue.is_string())
        return vnQ(AValue.get<std::string>());
    if (AValue.is_array()) {
        QStringList list;
        for (const TJson& item : AValue)
            list << (item.is_string() ? vnQ(item.get<std::string>()) : QString());
        return list;
    }
    return QVariant();
}

bool sameValue(const TJson& ANow, const TJson& AWritten)
{
    if (ANow.is_number() && AWritten.is_number())
        return ANow.get<double>() == AWritten.get<double>();
    return ANow == AWritten;
}

// Writes the properties that differ from the document; returns how many it wrote.
int restoreProperties(QObject* AObject, const TJson& AProps)
{
    int written = 0;
    if (!AProps.is_object())
        return written;
    const QMetaObject* meta = AObject->metaObject();
    for (auto it = AProps.begin(); it != AProps.end(); ++it) {
        if (it.key() == "@cells")
            continue;
        const int index = meta->indexOfProperty(it.key().c_str());
        if (index < QObject::staticMetaObject.propertyCount() || engineOwned(it.key()))
            continue;
        const QMetaProperty property = meta->property(index);
        if (!property.isWritable() || !property.isStored())
            continue;
        // Only a value of the kind the property holds now: a changed application keeps its own.
        const TJson now = valueOf(property.read(AObject), property);
        const bool sameKind = now.type() == it.value().type() || (now.is_number() && it.value().is_number());
        if (now.is_null() || !sameKind || sameValue(now, it.value()))
            continue;
        QVariant value = variantOf(it.value());
        if (property.isEnumType())
            value = QVariant(value.toInt());
        property.write(AObject, value);
        ++written;
    }
    const TJson* cells = vnJsonFind(AProps, "@cells");
    auto* grid = qobject_cast<TStringGrid*>(AObject);
    if (!grid || !cells || !cells->is_array())
        return written;
    for (int r = 0; r < int(cells->size()) && r < grid->RowCount(); ++r) {
        const TJson& row = (*cells)[r];
        if (!row.is_array())
            continue;
        for (int c = 0; c < int(row.size()) && c < grid->ColCount(); ++c) {
            if (!row[c].is_string())
                continue;
            const QString cell = vnQ(row[c].get<std::string>());
            if (grid->Cells(c, r) != cell) {
                grid->SetCells(c, r, cell);
                ++written;
            }
        }
    }
    return written;
}

// Restoring a value runs the control's change handler, as any change from code does, and a
// handler may change another component (an edit's OnChange writing a status label) after that
// one was restored. Later passes write what differs again, so the page shows what it showed.
constexpr int kRestorePasses = 3;

} // namespace

TJson vnCaptureFormState(TCustomForm* AForm)
{
    TJson state = objectFor(3);
    state["form"] = propertiesOf(AForm);
    TJson components = objectFor(AForm->ComponentCount());
    for (int i = 0; i < AForm->ComponentCount(); ++i) {
        TComponent* component = AForm->Components(i);
        // Sub-forms are instances of their own.
        if (!component || component->Name().isEmpty() || qobject_cast<TCustomForm*>(component))
            continue;
        components[vnU8(component->Name())] = propertiesOf(component);
    }
    state["components"] = std::move(components);
    const QList<TVNSnapshotMember> declared = vnSnapshotMembersOf(AForm);
    TJson members = objectFor(declared.size());
    for (const TVNSnapshotMember& member : declared) {
        if (!member.Get)
            continue;
        const QVariant value = member.Get();
        TJson written;
        switch (value.typeId()) {
        case QMetaType::Bool: written = value.toBool(); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt: written = value.toLongLong(); break;
        case QMetaType::Double: written = value.toDouble(); break;
        case QMetaType::QStringList: {
            written = TJson::array();
            for (const QString& item : value.toStringList())
                written.push_back(vnU8(item));
            break;
        }
        default: written = vnU8(value.toString()); break;
        }
        members[vnU8(member.Name)] = std::move(written);
    }
    state["members"] = std::move(members);
    return state;
}

void vnRestoreFormState(TCustomForm* AForm, const TJson& AState)
{
    if (!AForm || !AState.is_object())
        return;
    const TJson* form = vnJsonFind(AState, "form");
    const TJson* components = vnJsonFind(AState, "components");
    for (int pass = 0; pass < kRestorePasses; ++pass) {
        int written = form ? restoreProperties(AForm, *form) : 0;
        if (components && components->is_object()) {
            for (auto it = components->begin(); it != components->end(); ++it) {
                TComponent* component = AForm->FindComponent(vnQ(it.key()));
                if (component && !qobject_cast<TCustomForm*>(component))
                    written += restoreProperties(component, it.value());
            }
        }
        if (written == 0)
            break;
    }
    const TJson* members = vnJsonFind(AState, "members");
    if (!members || !members->is_object())
        return;
    for (const TVNSnapshotMember& member : vnSnapshotMembersOf(AForm)) {
        if (const TJson* value = vnJsonFind(*members, vnU8(member.Name)); value && member.Set)
            member.Set(variantOf(*value));
    }
}
