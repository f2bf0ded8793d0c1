#pragma once

// The registration macros ROLVEX_REFLECT and ROLVEX_REFLECT_ENUM (see
// engine/scene/Reflect.h, which includes this file, for how to use them).

#define ROLVEX_REFLECT_CAT2(a, b) a##b
#define ROLVEX_REFLECT_CAT(a, b) ROLVEX_REFLECT_CAT2(a, b)

// Applies ROLVEX_REFLECT_ONE_FIELD to every field name (up to 64 fields per call).
#define ROLVEX_REFLECT_PARENS ()
#define ROLVEX_REFLECT_EXPAND(...) \
    ROLVEX_REFLECT_EXPAND4(ROLVEX_REFLECT_EXPAND4(ROLVEX_REFLECT_EXPAND4(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND4(...) \
    ROLVEX_REFLECT_EXPAND3(ROLVEX_REFLECT_EXPAND3(ROLVEX_REFLECT_EXPAND3(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND3(...) \
    ROLVEX_REFLECT_EXPAND2(ROLVEX_REFLECT_EXPAND2(ROLVEX_REFLECT_EXPAND2(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND2(...) \
    ROLVEX_REFLECT_EXPAND1(ROLVEX_REFLECT_EXPAND1(ROLVEX_REFLECT_EXPAND1(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND1(...) __VA_ARGS__
#define ROLVEX_REFLECT_FIELDS(Type, ...) \
    __VA_OPT__(ROLVEX_REFLECT_EXPAND(ROLVEX_REFLECT_FIELDS_STEP(Type, __VA_ARGS__)))
#define ROLVEX_REFLECT_FIELDS_STEP(Type, field, ...) \
    .Field(#field, &Type::field)                     \
        __VA_OPT__(ROLVEX_REFLECT_FIELDS_AGAIN ROLVEX_REFLECT_PARENS(Type, __VA_ARGS__))
#define ROLVEX_REFLECT_FIELDS_AGAIN() ROLVEX_REFLECT_FIELDS_STEP

/// Registers Type with its short name, its registered base (void for none) and its
/// public data fields. Use once, at namespace scope, in the type's .cpp.
#define ROLVEX_REFLECT(Type, BaseType, ...)                                                  \
    [[maybe_unused]] static const ::engine::Reflect<Type> ROLVEX_REFLECT_CAT(rolvexReflect_, \
                                                                             __LINE__) =     \
        ::engine::Reflect<Type>(::engine::reflection_detail::ShortTypeName(typeid(Type)))    \
            .Base<BaseType>() ROLVEX_REFLECT_FIELDS(Type, __VA_ARGS__)

#define ROLVEX_REFLECT_ENUM_ONE(Type, value) {#value, Type::value},
#define ROLVEX_REFLECT_ENUM_VALUES(Type, ...) \
    __VA_OPT__(ROLVEX_REFLECT_EXPAND(ROLVEX_REFLECT_ENUM_STEP(Type, __VA_ARGS__)))
#define ROLVEX_REFLECT_ENUM_STEP(Type, value, ...) \
    ROLVEX_REFLECT_ENUM_ONE(Type, value)           \
    __VA_OPT__(ROLVEX_REFLECT_ENUM_AGAIN ROLVEX_REFLECT_PARENS(Type, __VA_ARGS__))
#define ROLVEX_REFLECT_ENUM_AGAIN() ROLVEX_REFLECT_ENUM_STEP

/// Registers an enum's values by name: ROLVEX_REFLECT_ENUM(DoorState, Open, Closed).
#define ROLVEX_REFLECT_ENUM(Type, ...)                                                        \
    [[maybe_unused]] static const bool ROLVEX_REFLECT_CAT(rolvexReflectEnum_, __LINE__) =     \
        ::engine::ReflectEnum<Type>(::engine::reflection_detail::ShortTypeName(typeid(Type)), \
                                    {ROLVEX_REFLECT_ENUM_VALUES(Type, __VA_ARGS__)})
