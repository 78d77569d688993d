sed p /home
