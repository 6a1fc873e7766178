list(APPEND TM_APP_SOURCES session/chat/ChatMessage.cpp session/chat/ChatMessage.h
    session/chat/SessionChat.cpp session/chat/SessionChat.h)
