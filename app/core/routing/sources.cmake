list(APPEND TM_APP_SOURCES
    core/routing/AuthMiddleware.cpp core/routing/AuthMiddleware.h
    core/routing/ConnectGuard.cpp core/routing/ConnectGuard.h
    core/routing/Controller.h
    core/routing/ControllerRegistry.cpp core/routing/ControllerRegistry.h
    core/routing/RouteDefinition.h
    core/routing/Router.cpp core/routing/Router.h)
