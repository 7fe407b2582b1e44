/*
 * Answers questions about a component from its owner and its Qt meta-object: its full name, and
 * whether its class counts as a form or as windowed. The component checks return false on null and
 * pass the meta-object to the class checks, which need no instance.
 */
#include "vnComponents.h"

#include "vnForms.h"

#include <QMetaObject>
#include <cstring>

bool vnIsMainFormClass(const QObject* AObject)
{
    // Class names are ASCII; compare without building a lower-cased copy.
    return AObject && qstricmp(AObject->metaObject()->className(), "tform1") == 0;
}

QString vnOwnerPrefix(const TComponent* AComponent)
{
    if (!AComponent)
        return QString();
    const TComponent* owner = AComponent->Owner();
    if (!owner)
        return QString();
    if (vnIsMainFormClass(owner))
        return QString();
    // Only the direct owner counts: Ok owned by Form2 gets "Form2__", which vnFullName lowers to
    // "form2__ok".
    return owner->Name() + QLatin1String("__");
}

QString vnFullName(const TComponent* AComponent)
{
    if (!AComponent)
        return QString();
    return (vnOwnerPrefix(AComponent) + AComponent->Name()).toLower();
}

TCustomForm* vnFindForm(qint64 AHandle)
{
    if (AHandle < 0)
        return nullptr;
    return Screen()->FindFormByHandle(AHandle);
}

bool vnClassHasProp(const QMetaObject* AClass, const char* AProp)
{
    return AClass && AClass->indexOfProperty(AProp) >= 0;
}

bool vnClassIsForm(const QMetaObject* AClass)
{
    // Inherited properties count too, because indexOfProperty also searches the base classes.
    return vnClassHasProp(AClass, "WindowState") && vnClassHasProp(AClass, "PrintScale");
}

bool vnClassIsWindowed(const QMetaObject* AClass)
{
    // Starting at the superclass makes TWinControl itself give false. The nearest listed base
    // decides, so a class below TWinControl returns true before the walk reaches TControl.
    for (const QMetaObject* mo = AClass ? AClass->superClass() : nullptr; mo; mo = mo->superClass()) {
        const char* name = mo->className();
        if (std::strcmp(name, "TWinControl") == 0)
            return true;
        if (std::strcmp(name, "TControl") == 0 || std::strcmp(name, "TComponent") == 0
            || std::strcmp(name, "TGraphicControl") == 0)
            return false;
    }
    return false;
}

bool vnHasProp(const TComponent* AComponent, const char* AProp)
{
    return AComponent && vnClassHasProp(AComponent->metaObject(), AProp);
}

bool vnIsForm(const TComponent* AComponent)
{
    return AComponent && vnClassIsForm(AComponent->metaObject());
}

bool vnIsWindowed(const TComponent* AComponent)
{
    return AComponent && vnClassIsWindowed(AComponent->metaObject());
}
