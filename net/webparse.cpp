// Lobby reply lines into script texts, and the reply text helpers.
