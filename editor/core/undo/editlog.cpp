// editlog
