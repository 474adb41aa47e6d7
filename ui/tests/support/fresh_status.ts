// What `get_status` answers on a freshly started application, for every stand-in of the shell.
export const FRESH_STATUS = {
  google_connected: false,
  wildberries_connected: false,
  last_sync: null,
  message: "Ожидание подключения: wildberries",
  is_syncing: false,
  wb_seller_name: null,
  wb_token_last_validated: null,
};
