list(APPEND TM_APP_SOURCES
    pages/feedback/FeedbackController.cpp pages/feedback/FeedbackController.h
    pages/feedback/FeedbackRoute.cpp pages/feedback/FeedbackRoute.h
    pages/feedback/FeedbackRules.cpp pages/feedback/FeedbackRules.h)
list(APPEND TM_APP_QML pages/feedback/FeedbackPage.qml)
